// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's side of the program bus: the engine found by class and
// title, and the browser's own endpoint.
#pragma once

#include "core/browser.h"

namespace corvan::browser {

inline constexpr const char* kEngineClass = "TAVO:MAIN";
inline constexpr const char* kBrowserClass = "Cabinet";

class BusEnginePeer : public EnginePeer {
 public:
  bool exists(const std::string& satelliteName) override;
  std::int32_t send(const std::string& satelliteName, std::uint32_t msg, std::uint32_t wParam,
                    std::int32_t lParam) override;
  // PostMessage with data, for the File Information texts.
  bool post(const std::string& satelliteName, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam,
            std::vector<std::uint8_t> payload);
};

}  // namespace corvan::browser
