// Cabinet, the directory browser.
#include "app/cabinet_app.h"

int main(int argc, char** argv) { return corvan::browser::runCabinet(argc, argv); }
