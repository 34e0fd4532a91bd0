# SPDX-License-Identifier: GPL-3.0-or-later
# corvan_export_only(target mapfile): a shared library that other programs
# load exports the calls its linker version script names and nothing else:
# hidden visibility, the libraries it links kept inside, and every symbol
# resolved at link time (-z defs), so a missing one fails the build rather
# than the dlopen at a station.
function(corvan_export_only target mapfile)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${mapfile})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${mapfile}
    -Wl,--exclude-libs,ALL
    -Wl,-z,defs)
endfunction()
