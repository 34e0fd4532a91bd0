#include "postie_main.h"

int main(int argc, char** argv) { return corvan::postie::run(argc, argv); }
