# SPDX-License-Identifier: GPL-3.0-or-later
# The replay of a recorded KISS capture: Qt-free, so its tests and the
# benchmarks link it without a window system; `tavo --replay` wraps it.
add_library(corvan_engine_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/replay.cpp ${CMAKE_CURRENT_LIST_DIR}/replay.h)
target_include_directories(corvan_engine_replay PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(corvan_engine_replay PUBLIC corvan_engine_proto)
set_target_properties(corvan_engine_replay PROPERTIES AUTOMOC OFF)
corvan_require_qt_free(corvan_engine_replay)
if(TARGET corvan_engine_app)
  target_sources(corvan_engine_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/replay_command.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/replay_command.h)
  target_link_libraries(corvan_engine_app PUBLIC corvan_engine_replay)
endif()
