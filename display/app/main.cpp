// Lectern, the message display program.
#include "app/lectern_app.h"

int main(int argc, char** argv) { return corvan::display::runLectern(argc, argv); }
