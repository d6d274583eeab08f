# cmake -DOBJDUMP=... -DMODULE=... -DEXPORTS="a;b" -P check_exports.cmake
# Fails unless the module's export table names every one of EXPORTS.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${MODULE}")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table.*" names "${table}")
foreach(name IN LISTS EXPORTS)
  if(NOT names MATCHES "\\] ${name}\n")
    message(FATAL_ERROR "${MODULE} does not export ${name}")
  endif()
endforeach()
