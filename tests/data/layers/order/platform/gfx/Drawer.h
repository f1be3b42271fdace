#pragma once
#include "platform/kits/HoldButton.h"
