# The Windows build: our MFC stand-in, the player base and the two controls,
# cross-compiled with mingw-w64 (cmake/mingw-x86_64.cmake or
# cmake/mingw-i686.cmake). The 64-bit build's tests run under wine64; the
# 32-bit build is compiled and linked only.
enable_language(RC)

# Wide Win32 interfaces throughout, as the controls are Unicode builds.
# The C runtime's printf family keeps Microsoft's rules ("%s" is wide in a
# wide format): code that needs them calls the underscored runtime functions
# or the Win32 wsprintfW, never the mingw replacements.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN
  WINVER=0x0601 _WIN32_WINNT=0x0601)

# GoogleTest from Debian's sources, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Tests run when the target can execute here: wine64 for x86_64 builds. Each
# build has its own Wine prefix in its build folder, never in the home folder;
# Mono and Gecko are switched off so that Wine never asks to install them.
set(WIN_TESTS_RUN OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(WINE64_PROGRAM NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
  if(WINE64_PROGRAM)
    set(WIN_TESTS_RUN ON)
    set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${WINE_PREFIX}
      WINELOADER=${WINE64_PROGRAM} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
      ${WINE64_PROGRAM})
  endif()
endif()

# Links a GoogleTest program and, where it can run, registers its cases with
# ctest. The cases are listed when ctest starts, so building needs no Wine.
# RUN_ALONE filter: the cases the GoogleTest filter names run with no other
# test beside them (a case that needs the keyboard focus, which any other
# test's new window may take). Further arguments are test properties of
# every case (name value ...).
function(add_win_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RUN_ALONE" "")
  target_link_libraries(${target} PRIVATE gmock gtest_main test_support)
  if(NOT WIN_TESTS_RUN)
    return()
  endif()
  set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  if(arg_RUN_ALONE)
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "-${arg_RUN_ALONE}"
      PROPERTIES TIMEOUT 120 ${arg_UNPARSED_ARGUMENTS})
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "${arg_RUN_ALONE}"
      PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE ${arg_UNPARSED_ARGUMENTS})
  else()
    gtest_discover_tests(${target} ${discovery} PROPERTIES TIMEOUT 120 ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

add_subdirectory(testing/support)
foreach(dir platform/mfc platform/libvlc2 player VGMultiEvent VGResource testing/pagehost testing/desktop_keeper)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tests/CMakeLists.txt)
    add_subdirectory(${dir}/tests)
  endif()
endforeach()
