# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for every target of the suite.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
