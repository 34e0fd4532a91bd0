// SPDX-License-Identifier: GPL-3.0-or-later
// The request table as the browser holds it (shared with the web view).
#pragma once

#include <corvan/shared/request_table_link.h>

namespace corvan::browser {

using shared::RequestTableLink;

}  // namespace corvan::browser
