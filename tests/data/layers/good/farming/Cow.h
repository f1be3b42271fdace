#pragma once
#include "Field.h"
