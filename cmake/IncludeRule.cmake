# SPDX-License-Identifier: GPL-3.0-or-later
# corvan_check_include_rule(ROOT dir): fails when a program folder includes
# another program's folder. Arrows point down only: platform/ includes only
# itself, shared/ platform/ and itself, and each program folder platform/,
# shared/, resources/ and itself. tests/, fuzz/, bench/ and tools/ stand above
# everything and may include anything.
#
# Two kinds of include are checked in every .cpp and .h of a folder:
#   <corvan/NAME/...>  NAME must be one of the include/corvan/NAME folders of
#                      the folder itself, of platform/ or of shared/;
#   "path"             a path found in another program's folder (or climbing
#                      out with ../) but neither beside the file nor anywhere
#                      in the folder itself, platform/, shared/ or resources/.
# Quoted includes found nowhere in the tree (generated headers) pass, and so
# do the published C interfaces of the shipped libraries that other programs
# load (the driver interface, the bus library), which are included as a
# system library's header would be.
# Runs at configure time, and by itself: cmake -DROOT=<tree> -P IncludeRule.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()
set(_corvan_above tests fuzz bench tools cmake scripts resources build)
set(_corvan_published corvan/kestrel/kestrel.h corvan/skybus/skybus.h)

function(_corvan_folder_files root folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root}/${folder}
       ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Records every path suffix of the folder's files ("core/config.h",
# "config.h") and the include/corvan/NAME folders it owns.
function(_corvan_index_folder root folder)
  _corvan_folder_files(${root} ${folder} files)
  foreach(f IN LISTS files)
    string(REPLACE "/" ";" parts "${f}")
    list(LENGTH parts n)
    foreach(i RANGE 0 ${n})
      if(i LESS n)
        list(SUBLIST parts ${i} -1 tail)
        list(JOIN tail "/" suffix)
        set_property(GLOBAL APPEND PROPERTY "_CORVAN_HAS_${suffix}" ${folder})
      endif()
    endforeach()
    if(f MATCHES "(^|/)include/corvan/([^/]+)/")
      set_property(GLOBAL APPEND PROPERTY "_CORVAN_OWNS_${folder}" ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "_CORVAN_FILES_${folder}" ${files})
endfunction()

function(corvan_check_include_rule)
  cmake_parse_arguments(A "" "ROOT" "" ${ARGN})
  set(root ${A_ROOT})
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  set(folders "")
  foreach(e IN LISTS entries)
    if(IS_DIRECTORY ${root}/${e} AND NOT e MATCHES "^[.]" AND NOT e MATCHES "^build")
      list(APPEND folders ${e})
      _corvan_index_folder(${root} ${e})
    endif()
  endforeach()

  set(violations "")
  foreach(folder IN LISTS folders)
    if(folder IN_LIST _corvan_above)
      continue()
    endif()
    if(folder STREQUAL "platform")
      set(allowed platform)
    elseif(folder STREQUAL "shared")
      set(allowed platform shared)
    else()
      set(allowed platform shared resources ${folder})
    endif()
    set(names "")
    foreach(a IN LISTS allowed)
      get_property(own GLOBAL PROPERTY "_CORVAN_OWNS_${a}")
      list(APPEND names ${own})
    endforeach()
    get_property(files GLOBAL PROPERTY "_CORVAN_FILES_${folder}")
    foreach(f IN LISTS files)
      file(STRINGS ${root}/${folder}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      get_filename_component(dir ${root}/${folder}/${f} DIRECTORY)
      foreach(line IN LISTS lines)
        if(line MATCHES "<(corvan/([^/>]+)/[^>]+)>")
          if(NOT CMAKE_MATCH_2 IN_LIST names AND NOT CMAKE_MATCH_1 IN_LIST _corvan_published)
            list(APPEND violations "${folder}/${f}: ${line}")
          endif()
        elseif(line MATCHES "\"([^\"]+)\"")
          set(inc ${CMAKE_MATCH_1})
          get_filename_component(beside ${dir}/${inc} ABSOLUTE)
          file(RELATIVE_PATH rel ${root}/${folder} ${beside})
          if(EXISTS ${beside} AND NOT rel MATCHES "^[.][.]/")
            continue()
          endif()
          get_property(holders GLOBAL PROPERTY "_CORVAN_HAS_${inc}")
          if(NOT holders)
            if(EXISTS ${beside})  # climbs out of the folder with ../
              list(APPEND violations "${folder}/${f}: ${line}")
            endif()
            continue()
          endif()
          set(ok FALSE)
          foreach(a IN LISTS allowed)
            if(a IN_LIST holders)
              set(ok TRUE)
            endif()
          endforeach()
          if(NOT ok)
            list(APPEND violations "${folder}/${f}: ${line}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "A folder includes another program's folder (only platform/, shared/ and itself):\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND ROOT)
  corvan_check_include_rule(ROOT ${ROOT})
endif()
