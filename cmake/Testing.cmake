# SPDX-License-Identifier: GPL-3.0-or-later
include(GoogleTest)

# corvan_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI])
# One GoogleTest binary; each test case becomes a CTest entry. GUI tests run on
# Qt's offscreen platform so they need no display.
function(corvan_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(env "CORVAN_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "CORVAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    CORVAN_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    CORVAN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # The environment goes in through `cmake -E env`: a list given as the
  # ENVIRONMENT property of discovered tests keeps only its first entry.
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${env})
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
endfunction()
