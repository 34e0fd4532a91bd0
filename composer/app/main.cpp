// Quill, the message composer.
#include "app/quill_app.h"

int main(int argc, char** argv) { return corvan::composer::runQuill(argc, argv); }
