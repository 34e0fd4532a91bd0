// SPDX-License-Identifier: GPL-3.0-or-later
// The Skybus calls a test program makes, as a table of function pointers:
// the real libskybus.so by default, a stand-in in tests.
#pragma once

#include <corvan/skybus/skybus.h>

namespace corvan::testprogs {

struct SkybusCalls {
  decltype(&::RotorOpen) rotorOpen = &::RotorOpen;
  decltype(&::RotorClose) rotorClose = &::RotorClose;
  decltype(&::RotorSetPosition) rotorSetPosition = &::RotorSetPosition;
  decltype(&::RotorGetPosition) rotorGetPosition = &::RotorGetPosition;
  decltype(&::RadioOpen) radioOpen = &::RadioOpen;
  decltype(&::RadioClose) radioClose = &::RadioClose;
  decltype(&::RadioSetFrequency) radioSetFrequency = &::RadioSetFrequency;
  decltype(&::RadioGetFrequency) radioGetFrequency = &::RadioGetFrequency;
  decltype(&::RadioSetMode) radioSetMode = &::RadioSetMode;
  decltype(&::RadioGetMode) radioGetMode = &::RadioGetMode;
  decltype(&::SkybusIsEmulated) isEmulated = &::SkybusIsEmulated;
  decltype(&::SkybusConfigure) configure = &::SkybusConfigure;
};

}  // namespace corvan::testprogs
