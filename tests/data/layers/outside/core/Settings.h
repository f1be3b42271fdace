#pragma once
#include "tests/platform/Presses.h"
#include "bench/CountingAllocator.h"
