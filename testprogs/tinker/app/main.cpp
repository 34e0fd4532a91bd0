#include <corvan/tinker/tinker_dialog.h>

int main(int argc, char** argv) { return corvan::tinker::tinkerMain(argc, argv); }
