#pragma once
#include "platform/sdk/Ads.h"
