# Warnings every target of ours builds with.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
