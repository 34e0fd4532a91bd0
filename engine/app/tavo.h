// The program `tavo`: the window, or `--headless [SATELLITE]`.
#pragma once


namespace corvan::engine::app {

int runTavo(int argc, char** argv);

}  // namespace corvan::engine::app
