#pragma once
#include "platform/core/World.h"
#include "platform/scene/Template.h"
