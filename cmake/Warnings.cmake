# Warnings for every target of the suite.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
