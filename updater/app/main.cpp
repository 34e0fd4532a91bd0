// Orrery, the keps updater: orrery "F~<keps file> K~A".
#include "orrery_app.h"

int main(int argc, char** argv) { return corvan::updater::orreryMain(argc, argv); }
