#pragma once
#include <corvan/platform/paths.h>
