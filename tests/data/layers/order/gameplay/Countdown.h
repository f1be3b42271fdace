#pragma once
#include "frontend/ExitDialog.h"
