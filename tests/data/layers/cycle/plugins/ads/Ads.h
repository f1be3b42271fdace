#pragma once
#include "plugins/crosspromo/Icon.h"
