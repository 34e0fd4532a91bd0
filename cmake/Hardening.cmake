# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening every shipped binary carries, also outside a Debian package
# build: stack protector and stack clash protection, checked libc calls
# (_FORTIFY_SOURCE), position-independent executables, read-only relocations
# bound at start (full RELRO). Flags in CFLAGS, CXXFLAGS and LDFLAGS (say from
# `dpkg-buildflags`) reach the build as well: CMake takes them in at the first
# configure. The sanitizer and fuzzer builds go without: their run-time
# libraries bring checks of their own and clash with the fortified calls.
include(CheckPIESupported)
include(CheckCXXCompilerFlag)

option(CORVAN_HARDENING "Harden the binaries (stack protector, _FORTIFY_SOURCE, PIE, full RELRO)" ON)

function(corvan_enable_hardening)
  if(NOT CORVAN_HARDENING OR CORVAN_SANITIZE OR CORVAN_FUZZ)
    return()
  endif()
  check_pie_supported(LANGUAGES C CXX)
  add_compile_options(-fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection corvan_has_stack_clash)
  if(corvan_has_stack_clash)
    add_compile_options(-fstack-clash-protection)
  endif()
  # The checked calls need the optimiser: a debug build would only warn, and
  # a build of type None takes its optimisation and this define from CFLAGS.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug,None>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endfunction()
