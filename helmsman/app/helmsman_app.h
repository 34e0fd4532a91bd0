// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvan::helmsman {

int helmsmanMain(int argc, char** argv);

}  // namespace corvan::helmsman
