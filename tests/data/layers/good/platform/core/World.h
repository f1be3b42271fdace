#pragma once
#include "platform/math/Vector.h"
