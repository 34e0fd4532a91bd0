// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvan::postie {
// The program: files the downloads its command line names, from the current
// folder (the satellite folder the engine starts it in).
int run(int argc, char** argv);
}  // namespace corvan::postie
