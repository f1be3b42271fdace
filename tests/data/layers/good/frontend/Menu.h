#pragma once
#include "core/Settings.h"
#include "plugins/ads/Ads.h"
