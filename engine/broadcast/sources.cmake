# Sources of engine/broadcast/, added to the engine's protocol library, e.g.
#   target_sources(corvan_engine_proto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file.cpp)
