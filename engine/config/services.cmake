# SPDX-License-Identifier: GPL-3.0-or-later
# The engine's services: the pass log, the telemetry data-exchange service,
# keps capture and switching to a heard satellite, with the hooks object the
# program hands to its Engine.
target_sources(corvan_engine_proto PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dde_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keps_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pass_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/satellite_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services.cpp
)
if(TARGET corvan_keps)
  target_link_libraries(corvan_engine_proto PUBLIC corvan_keps)
endif()
