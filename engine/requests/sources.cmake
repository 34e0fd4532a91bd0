# SPDX-License-Identifier: GPL-3.0-or-later
# Broadcast requests and the fill policy, the connected-mode link and the
# FTL0 uploader, added to the engine's protocol library.
target_sources(corvan_engine_proto PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fill_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftl0_upload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modern_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pool_share.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_pacing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../link/connected_link.cpp
)
