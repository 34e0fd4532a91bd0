#pragma once
#include "core/texts.h"
#include "pictures.h"
