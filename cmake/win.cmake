# The Windows build: our MFC stand-in, the player base and the two controls,
# cross-compiled with mingw-w64 (cmake/mingw-x86_64.cmake or
# cmake/mingw-i686.cmake). Each build's tests run under the Wine loader of
# its width.
enable_language(RC)
# windres is given its paths relative to where it runs: see the script.
set(CMAKE_RC_COMPILE_OBJECT
    "\"${CMAKE_CURRENT_LIST_DIR}/windres-relative\" <CMAKE_RC_COMPILER> -O coff <DEFINES> <INCLUDES> <FLAGS> <SOURCE> <OBJECT>")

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

# Tests run when the target can execute here: x86_64 builds under wine64,
# i686 builds under the 32-bit loader of Debian's wine32 (through qemu-i386
# where the kernel runs no 32-bit code, see tools/with-qemu-i386). Each loader
# by its path: /usr/bin/wine picks one by what is installed. Each build has
# its own Wine prefix of its width in its build folder, never in the home
# folder; Mono and Gecko are switched off so that Wine never asks to install
# them. Wine's err channel stays on, so that a program Wine cannot start or
# keep running says why. A test's time-out allows for emulation, which makes
# every 32-bit Wine process 2 to 4 times slower.
set(WIN_TESTS_RUN OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(wine_loader wine64)
  set(wine_arch win64)
  set(WIN_TEST_TIMEOUT 120)
else()
  set(wine_loader wine)
  set(wine_arch win32)
  set(WIN_TEST_TIMEOUT 360)
endif()
find_program(WINE_PROGRAM NAMES ${wine_loader} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(WINE_PROGRAM)
  set(WIN_TESTS_RUN ON)
  set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(WINE_DEBUG -all,err+all)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${WINE_PREFIX} WINEARCH=${wine_arch}
    WINELOADER=${WINE_PROGRAM} WINEDEBUG=${WINE_DEBUG} "WINEDLLOVERRIDES=mscoree,mshtml="
    ${WINE_PROGRAM})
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
      PROPERTIES TIMEOUT ${WIN_TEST_TIMEOUT} ${arg_UNPARSED_ARGUMENTS})
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "${arg_RUN_ALONE}"
      PROPERTIES TIMEOUT ${WIN_TEST_TIMEOUT} RUN_SERIAL TRUE ${arg_UNPARSED_ARGUMENTS})
  else()
    gtest_discover_tests(${target} ${discovery} PROPERTIES TIMEOUT ${WIN_TEST_TIMEOUT} ${arg_UNPARSED_ARGUMENTS})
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
