# add_activex_control(<name> [RC_DEPENDS files...] [LIBRARIES libs...])
# builds "<name>.ocx", a self-registering in-process ActiveX control, from
# the .cpp files of the calling folder. Its type library is compiled from
# <name>.idl by widl (with Wine's IDL files and stdole2.tlb) and embedded as
# TYPELIB resource 1 by <name>.rc, which is rebuilt when the type library,
# resource.h or any of RC_DEPENDS changes; <name>.def names the four exports,
# which the player base's control_exports supply for the module's control.
# The module links LIBRARIES and finds libvlc2.dll beside it.
include_guard(DIRECTORY)
include(${CMAKE_SOURCE_DIR}/cmake/widl.cmake)

function(add_activex_control name)
  cmake_parse_arguments(PARSE_ARGV 1 CONTROL "" "" "RC_DEPENDS;LIBRARIES")
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  widl_type_library(${name} ${folder}/${name}.idl)

  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} SHARED ${sources} ${${name}_WIDL_OUTPUTS} ${name}.rc ${name}.def)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".ocx" OUTPUT_NAME ${name})
  set(rc_depends ${${name}_TLB} ${CONTROL_RC_DEPENDS} ${folder}/resource.h)
  set_source_files_properties(${name}.rc PROPERTIES OBJECT_DEPENDS "${rc_depends}")
  target_include_directories(${name} PRIVATE ${folder} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE control_exports ${CONTROL_LIBRARIES})
  place_libvlc2_beside(${name})
  # The four exports are __stdcall on i686; the .def file names them as the
  # browser looks them up, without the decoration.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  # Every build checks the export table, also the i686 one that cannot run here.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:${name}>
      "-DEXPORTS=DllCanUnloadNow;DllGetClassObject;DllRegisterServer;DllUnregisterServer"
      -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake
    VERBATIM)
endfunction()
