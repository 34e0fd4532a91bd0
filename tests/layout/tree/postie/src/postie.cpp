// SPDX-License-Identifier: GPL-3.0-or-later
// Every include a program may make, and the three it may not.
#include <corvan/platform/paths.h>
#include <corvan/shared/store.h>
#include <corvan/postie/postie.h>
#include <vector>
#include "generated_by_the_build.h"
#include "core/config.h"
#include "../../browser/core/config.h"
#include <corvan/browser/config.h>
