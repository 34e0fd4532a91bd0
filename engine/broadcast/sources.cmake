# Broadcast reception: directory and file reception, hole lists, the request
# table and the messages between programs; the equations' file reader in
# config/ goes with them.
target_sources(corvan_engine_proto PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hole_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hole_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state.cpp
)
