// Helmsman, the ground-station controller: helmsman [--headless] | --passes [SAT] [HOURS].
#include "helmsman_app.h"

int main(int argc, char** argv) { return corvan::helmsman::helmsmanMain(argc, argv); }
