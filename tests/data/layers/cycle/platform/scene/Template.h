#pragma once
#include "platform/json/Reader.h"
