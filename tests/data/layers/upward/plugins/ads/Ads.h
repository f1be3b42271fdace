#pragma once
#include "platform/core/World.h"
#include "frontend/TopBar.h"
