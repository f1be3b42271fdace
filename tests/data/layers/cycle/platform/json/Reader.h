#pragma once
#include "platform/assets/Assets.h"
