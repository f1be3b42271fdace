#pragma once
#include "core/Settings.h"
  #  include "gameplay/Countdown.h"
