# widl_type_library(name idl): compiles idl with the build's widl into
# <name>.tlb, the header <name>_h.h and the GUID definitions <name>_i.c in
# the current binary folder. Sets <name>_TLB and <name>_WIDL_OUTPUTS (the
# sources to compile).
# Each folder that includes this gets the settings below in its own scope
# (both controls use it, and neither sees the other's variables).
include_guard(DIRECTORY)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(WIDL_PROGRAM x86_64-w64-mingw32-widl REQUIRED)
  set(WIDL_TARGET --win64)
else()
  find_program(WIDL_PROGRAM i686-w64-mingw32-widl REQUIRED)
  set(WIDL_TARGET --win32)
endif()
# Wine's IDL files (oaidl.idl and what it imports) and its stdole2.tlb.
set(WIDL_IDL_DIR /usr/include/wine/wine/windows)
set(WIDL_TLB_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)

function(widl_type_library name idl)
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(flags ${WIDL_TARGET} -I ${WIDL_IDL_DIR} -L ${WIDL_TLB_DIR})
  add_custom_command(
    OUTPUT ${out}/${name}.tlb ${out}/${name}_h.h ${out}/${name}_i.c
    COMMAND ${WIDL_PROGRAM} ${flags} -t -o ${out}/${name}.tlb ${idl}
    COMMAND ${WIDL_PROGRAM} ${flags} -h -o ${out}/${name}_h.h ${idl}
    COMMAND ${WIDL_PROGRAM} ${flags} -u -o ${out}/${name}_i.c ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${name}.idl"
    VERBATIM)
  set(${name}_TLB ${out}/${name}.tlb PARENT_SCOPE)
  set(${name}_WIDL_OUTPUTS ${out}/${name}_h.h ${out}/${name}_i.c PARENT_SCOPE)
endfunction()
