#pragma once
#include "plugins/ads/Ads.h"
