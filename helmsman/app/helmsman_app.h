#pragma once

namespace corvan::helmsman {

int helmsmanMain(int argc, char** argv);

}  // namespace corvan::helmsman
