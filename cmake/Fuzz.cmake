# corvan_add_fuzzer(NAME name SOURCES target.cpp ... LIBS lib ...)
# The source defines LLVMFuzzerTestOneInput. With CORVAN_FUZZ=ON (clang) this builds
# a libFuzzer binary with ASan and UBSan. In every build it also builds
# <name>_replay, which feeds each file of fuzz/corpus/<name>/ once to the target,
# and registers that replay as a CTest entry, so CI runs every corpus.
set(CORVAN_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../fuzz/replay_main.cpp)

function(corvan_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  add_executable(${F_NAME}_replay ${F_SOURCES} ${CORVAN_FUZZ_REPLAY_MAIN})
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME}_replay ${corpus})
  if(CORVAN_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  endif()
endfunction()
