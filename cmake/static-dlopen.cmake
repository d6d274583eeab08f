# glibc's dlopen in a static program draws a link-time notice: the shared
# objects it loads must come with the C library version the program was
# linked with. Only the mail library is ever loaded, and the appliance's
# image brings it with its C library. The target quiet_static_dlopen is
# libc.a's own dlopen object without that one notice section, so static
# links that load the mail library stay free of warnings while every other
# notice still shows.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.a OUTPUT_VARIABLE static_libc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(quiet_dlopen_folder ${CMAKE_BINARY_DIR}/static_dlopen)
set(quiet_dlopen_object ${quiet_dlopen_folder}/quiet_dlopen.o)
file(MAKE_DIRECTORY ${quiet_dlopen_folder})
add_custom_command(
  OUTPUT ${quiet_dlopen_object}
  COMMAND ${CMAKE_AR} x ${static_libc} dlopen.o
  COMMAND ${CMAKE_OBJCOPY} --remove-section=.gnu.warning.dlopen dlopen.o ${quiet_dlopen_object}
  WORKING_DIRECTORY ${quiet_dlopen_folder}
  DEPENDS ${static_libc}
  COMMENT "Taking glibc's static dlopen without its link-time notice"
  VERBATIM)
add_library(quiet_static_dlopen STATIC ${quiet_dlopen_object})
set_target_properties(quiet_static_dlopen PROPERTIES LINKER_LANGUAGE C)
