# SPDX-License-Identifier: GPL-3.0-or-later
# Broadcast reception: directory and file reception, hole lists, the request
# table and the messages between programs; the equations' file reader in
# config/ goes with them.
target_sources(corvan_engine_proto PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/checkpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_reception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hole_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hole_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modern_reception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outside_programs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../config/equations.cpp
)

# The program's ProgramBus over the platform bus (Qt), apart from the
# protocol library.
if(TARGET corvan_platform_qt)
  add_library(corvan_engine_bus STATIC ${CMAKE_CURRENT_LIST_DIR}/platform_bus.cpp)
  target_link_libraries(corvan_engine_bus PUBLIC corvan_engine_proto corvan_platform_qt)
endif()
