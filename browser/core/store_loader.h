// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the engine's directory store, as the web view loads it too.
#pragma once

#include <corvan/shared/directory_store.h>

#include "core/directory_list.h"

namespace corvan::browser {

using shared::applyDiskMarks;
using shared::applyHoleLists;
using shared::finishEntry;
using shared::hexFileNumber;
using shared::holeListPercent;
using shared::keepEntry;
using shared::loadStore;
using shared::loadStoreBytes;
using shared::LoadRules;
using shared::readStoreRecord;
using shared::readWholeFile;
using shared::RecordStatus;
using shared::StoreLoad;
using shared::storeFileNumbers;
using shared::StoreRecord;

}  // namespace corvan::browser
