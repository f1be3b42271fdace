#pragma once
#include "plugins/analytics/Events.h"
#include "platform/kits/Kit.h"
