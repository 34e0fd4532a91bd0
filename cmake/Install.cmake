# SPDX-License-Identifier: GPL-3.0-or-later
# Where the suite goes when installed, and the Debian package made of it.
#
#   bin/                    the programs a person starts
#   lib/corvan/             the drivers, Skybus, and the programs only the suite
#                           starts (the mail processor, the compressor wrappers)
#   share/corvan/help/      help pages;  share/corvan/web/  the web view's pages;  share/corvan/TAVO.EQN  sample equations
#   share/man/man1/         a page per program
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

  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${CORVAN_SHARE_DIR}/help)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/assets/ DESTINATION ${CORVAN_SHARE_DIR}/web)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/TAVO.EQN DESTINATION ${CORVAN_SHARE_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/ARCHITECTURE.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

  # A man page per installed program.
  foreach(p IN LISTS installed_programs)
    get_filename_component(name ${p} NAME)
    set(page ${CMAKE_SOURCE_DIR}/resources/man/${name}.1)
    if(EXISTS ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()

  foreach(t IN LISTS _corvan_desktop)
    set(entry ${CMAKE_SOURCE_DIR}/resources/desktop/corvan-${t}.desktop)
    if(TARGET ${t} AND EXISTS ${entry})
      install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
      install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/corvan-${t}.svg
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endif()
  endforeach()

  # The engine as a service, where the units are part of the tree.
  set(units ${CMAKE_SOURCE_DIR}/dist/systemd)
  if(EXISTS ${units}/corvan-tavo.service)
    install(FILES ${units}/corvan-tavo.service DESTINATION lib/systemd/user)
  endif()
  if(EXISTS ${units}/corvan-web.service)
    install(FILES ${units}/corvan-web.service DESTINATION lib/systemd/user)
  endif()
  if(EXISTS ${units}/corvan-tavo@.service)
    install(FILES ${units}/corvan-tavo@.service DESTINATION lib/systemd/system)
  endif()
  if(EXISTS ${units}/corvan.sysusers)
    install(FILES ${units}/corvan.sysusers DESTINATION lib/sysusers.d RENAME corvan.conf)
  endif()

  # What the installed-suite test runs: every installed program, one a line.
  list(JOIN installed_programs "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installed-programs.txt CONTENT "${text}\n")
endfunction()

# The Debian package: ./run package (cpack -G DEB in the build folder).
function(corvan_package)
  set(CPACK_PACKAGE_NAME corvan)
  set(CPACK_PACKAGE_VENDOR "Corvan developers")
  set(CPACK_PACKAGE_CONTACT "Corvan developers <corvan@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ground-station suite for PACSAT store-and-forward satellites")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # corvan_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The suite's own libraries are private: dpkg-shlibdeps finds them here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
  # Started at run time rather than linked: the wrappers' archivers, the
  # desktop opener, the sound players are optional.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zip, unzip, jlha-utils, xdg-utils")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils, direwolf")
  set(CPACK_PACKAGE_DESCRIPTION
      "Corvan works PACSAT store-and-forward satellites from a Linux station: the protocol engine with its KISS TNC link, the directory browser, the message display and composer, the keps updater, the rotor and radio drivers with their test programs, and a satellite simulator for a demonstration pass.")
  # Debug information stays in the build tree.
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endfunction()
