// SPDX-License-Identifier: GPL-3.0-or-later
// The program `tavo`: the window, or `--headless [SATELLITE]`.
#pragma once


namespace corvan::engine::app {

int runTavo(int argc, char** argv);

}  // namespace corvan::engine::app
