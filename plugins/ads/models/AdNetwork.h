#pragma once
// Codes of the configuration's network lists, and the kinds of full-screen unit. A network
// list may hold codes outside AdNetwork; those elements are skipped.

#include <span>
#include <string_view>

#include "platform/core/ClassInfo.h"

namespace Halvo::AdPlugin::Models {

enum class AdNetwork : int { Admob = 0, Unity = 1 };

enum class AdUnit : int { AppOpen = 0, Interstitial = 1, Rewarded = 2, RewardedInterstitial = 3 };

// Standard banner sizes; Adaptive is the anchored adaptive banner at the screen's width.
enum class BannerSize : int {
    Banner = 0,           // 320 x 50
    MediumRectangle = 1,  // 300 x 250
    IABBanner = 2,        // 468 x 60
    Leaderboard = 3,      // 728 x 90
    Adaptive = 4,
};

std::span<const platform::EnumValue> EnumNames(AdNetwork);
std::span<const platform::EnumValue> EnumNames(AdUnit);
std::span<const platform::EnumValue> EnumNames(BannerSize);
// The value's name; empty outside the enumeration.
std::string_view AdUnitName(AdUnit adUnit);

}  // namespace Halvo::AdPlugin::Models
