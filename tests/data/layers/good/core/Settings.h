#pragma once
#include "platform/prefs/Store.h"
#include <vector>
