// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tavo.h"

// Hands the command line to runTavo; its result is the exit status.
int main(int argc, char** argv) { return corvan::engine::app::runTavo(argc, argv); }
