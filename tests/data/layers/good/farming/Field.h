#pragma once
#include "gameplay/Level.h"
#include "farming/Cow.h"
