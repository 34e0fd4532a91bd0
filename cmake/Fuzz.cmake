# SPDX-License-Identifier: GPL-3.0-or-later
# corvan_add_fuzzer(NAME name SOURCES target.cpp ... LIBS lib ...)
# The source defines LLVMFuzzerTestOneInput. With CORVAN_FUZZ=ON (clang) this builds
# a libFuzzer binary with ASan and UBSan. In every build it also builds
# <name>_replay, which feeds each file of fuzz/corpus/<name>/ once to the target,
# and registers that replay as a CTest entry, so CI runs every corpus.
# Both link fuzz/no_sync.cpp: their writes skip the wait for the disk.
set(CORVAN_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../fuzz/replay_main.cpp)
set(CORVAN_FUZZ_NO_SYNC ${CMAKE_CURRENT_LIST_DIR}/../fuzz/no_sync.cpp)

# In a fuzz build every library carries the coverage counters and the
# sanitizers, not only the target's own file: libFuzzer steers by what the
# parsers under test do, and ASan sees their out-of-bounds reads.
if(CORVAN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(corvan_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  add_executable(${F_NAME}_replay ${F_SOURCES} ${CORVAN_FUZZ_NO_SYNC} ${CORVAN_FUZZ_REPLAY_MAIN})
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME}_replay ${corpus})
  if(CORVAN_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES} ${CORVAN_FUZZ_NO_SYNC})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  endif()
endfunction()
