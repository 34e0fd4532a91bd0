#include <corvan/gazer/gazer_dialog.h>

int main(int argc, char** argv) { return corvan::gazer::gazerMain(argc, argv); }
