#pragma once
#include "frontend/Menu.h"
#include "platform/core/World.h"
