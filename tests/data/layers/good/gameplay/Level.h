#pragma once
#include "frontend/Menu.h"
