# SPDX-License-Identifier: GPL-3.0-or-later
# Where the suite goes when installed (the Debian package in debian/ installs
# through these rules too).
#
#   bin/                    the programs a person starts
#   lib/corvan/             the drivers, Skybus, the programs only the suite
#                           starts (the mail processor, the compressor wrappers)
#                           and the demo pass's scripts (bin/corvan-demo runs it)
#   share/corvan/help/      help pages;  share/corvan/web/  the web view's pages
#   share/doc/corvan/       README, ARCHITECTURE, docs/, examples/TAVO.EQN
#   share/man/man1/, man7/  a page per program, corvan(7) for the installed suite
#   lib/systemd/system/, lib/systemd/user/, lib/sysusers.d/
#                           every unit of dist/systemd/ (one naming User= is a
#                           system unit, the others user units) and its users
#   share/applications/     desktop entries of the window programs, with icons
#                           in share/icons/hicolor/scalable/apps/
#
# Every run-time lookup goes through the program's own place (/proc/self/exe,
# or the library's with dladdr), so a moved or DESTDIR-installed tree works as
# the build tree does: programs find lib/corvan/ and share/corvan/ beside
# their bin/ folder.
include(GNUInstallDirs)

set(CORVAN_LIB_DIR lib/corvan)
set(CORVAN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/corvan)

# The build tree keeps the installed layout for the data, so that help pages
# are found the same way there: <bin>/../share/corvan/help.
function(corvan_stage_share)
  set(stage ${CMAKE_BINARY_DIR}/share/corvan)
  file(GLOB help_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/*)
  set(outputs "")
  foreach(page IN LISTS help_pages)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${stage}/help/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page} ${stage}/help/${name}
      DEPENDS ${page})
    list(APPEND outputs ${stage}/help/${name})
  endforeach()
  add_custom_target(corvan_share ALL DEPENDS ${outputs})
endfunction()

# Programs started by a person.
set(_corvan_bin_programs tavo cabinet lectern quill orrery gazer tinker helmsman
    orbiter-client corvan-dde satsim corvan-web)
# Programs started by the suite only.
set(_corvan_lib_programs postie)
# Shared libraries with a versioned soname (drivers are loaded by their
# unversioned name, so that link is installed too).
set(_corvan_libraries skybus kestrel corvan_hamlib)
# Loaded plugins: no soname.
set(_corvan_modules kestrel_setup)
# Window programs that get a desktop entry.
set(_corvan_desktop cabinet lectern quill orrery tavo gazer tinker helmsman)

# Installs each existing target of a list in one folder with one run path;
# the programs among them are added to the caller's installed_programs.
macro(_corvan_install_each targets kind destination rpath)
  foreach(t IN LISTS ${targets})
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES INSTALL_RPATH "${rpath}")
      install(TARGETS ${t} ${kind} DESTINATION ${destination})
      if("${kind}" STREQUAL "RUNTIME")
        list(APPEND installed_programs ${destination}/${t})
      endif()
    endif()
  endforeach()
endmacro()

function(corvan_install_rules)
  set(installed_programs "")
  foreach(t IN LISTS _corvan_libraries)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    endif()
  endforeach()
  _corvan_install_each(_corvan_libraries LIBRARY ${CORVAN_LIB_DIR} "$ORIGIN")
  _corvan_install_each(_corvan_modules LIBRARY ${CORVAN_LIB_DIR} "$ORIGIN")
  _corvan_install_each(_corvan_bin_programs RUNTIME ${CMAKE_INSTALL_BINDIR} "$ORIGIN/../${CORVAN_LIB_DIR}")
  _corvan_install_each(_corvan_lib_programs RUNTIME ${CORVAN_LIB_DIR} "$ORIGIN")
  if(TARGET corvan_compressors)
    foreach(w PKZIP LHA)
      install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${w} DESTINATION ${CORVAN_LIB_DIR})
      list(APPEND installed_programs ${CORVAN_LIB_DIR}/${w})
    endforeach()
  endif()

  # The demo pass from the installed files alone: corvan-demo runs the demo
  # script beside the suite's helpers with the installed programs.
  if(TARGET tavo AND TARGET satsim)
    configure_file(${CMAKE_SOURCE_DIR}/scripts/corvan-demo.in ${CMAKE_BINARY_DIR}/corvan-demo @ONLY)
    install(PROGRAMS ${CMAKE_BINARY_DIR}/corvan-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/demo.sh DESTINATION ${CORVAN_LIB_DIR})
    install(FILES ${CMAKE_SOURCE_DIR}/scripts/demo-helmsman.sh DESTINATION ${CORVAN_LIB_DIR})
    list(APPEND installed_programs ${CMAKE_INSTALL_BINDIR}/corvan-demo)
  endif()

  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${CORVAN_SHARE_DIR}/help)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/assets/ DESTINATION ${CORVAN_SHARE_DIR}/web)
  # An example only: the engine never reads it from here.
  install(FILES ${CMAKE_SOURCE_DIR}/resources/TAVO.EQN DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/ARCHITECTURE.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

  # A man page per installed program, and the suite's overview pages.
  foreach(p IN LISTS installed_programs)
    get_filename_component(name ${p} NAME)
    set(page ${CMAKE_SOURCE_DIR}/resources/man/${name}.1)
    if(EXISTS ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  file(GLOB overview_pages ${CMAKE_SOURCE_DIR}/resources/man/*.7)
  install(FILES ${overview_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)

  foreach(t IN LISTS _corvan_desktop)
    set(entry ${CMAKE_SOURCE_DIR}/resources/desktop/corvan-${t}.desktop)
    if(TARGET ${t} AND EXISTS ${entry})
      install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
      install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/corvan-${t}.svg
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endif()
  endforeach()

  _corvan_install_units()

  # What the installed-suite test runs: every installed program, one a line.
  list(JOIN installed_programs "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installed-programs.txt CONTENT "${text}\n")
endfunction()

# Every unit of dist/systemd/: a unit that names its User= runs as a system
# service, the others are user units; a *.sysusers file declares the users the
# system units run as.
set(CORVAN_SYSTEMD_SYSTEM_UNIT_DIR lib/systemd/system CACHE STRING
    "Where system units are installed (relative to the prefix, or absolute)")
set(CORVAN_SYSTEMD_USER_UNIT_DIR lib/systemd/user CACHE STRING
    "Where user units are installed (relative to the prefix, or absolute)")

function(_corvan_install_units)
  set(dir ${CMAKE_SOURCE_DIR}/dist/systemd)
  file(GLOB units CONFIGURE_DEPENDS ${dir}/*.service ${dir}/*.socket ${dir}/*.timer ${dir}/*.path)
  foreach(unit IN LISTS units)
    file(STRINGS ${unit} runs_as REGEX "^User=")
    if(runs_as)
      install(FILES ${unit} DESTINATION ${CORVAN_SYSTEMD_SYSTEM_UNIT_DIR})
    else()
      install(FILES ${unit} DESTINATION ${CORVAN_SYSTEMD_USER_UNIT_DIR})
    endif()
  endforeach()
  file(GLOB users CONFIGURE_DEPENDS ${dir}/*.sysusers)
  foreach(file IN LISTS users)
    get_filename_component(name ${file} NAME_WE)
    install(FILES ${file} DESTINATION lib/sysusers.d RENAME ${name}.conf)
  endforeach()
endfunction()
