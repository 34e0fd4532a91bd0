#pragma once
#include <corvan/shared/pfh.h>
