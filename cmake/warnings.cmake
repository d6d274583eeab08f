# Warnings every target of ours builds with. The builds are warning-free;
# CI keeps them so by turning warnings into errors (the Makefile sets the
# option when CI is set in the environment).
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
option(WARNINGS_AS_ERRORS "Fail the build on any warning" OFF)
if(WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
