/*
 * Holds the name tables for networks, full-screen units and banner sizes; EnumNames picks one by
 * the type of its unused argument, whose value does not matter.
 */
#include "plugins/ads/models/AdNetwork.h"

#include <iterator>

namespace Halvo::AdPlugin::Models {

namespace {
constexpr platform::EnumValue kNetworks[] = {{"Admob", 0}, {"Unity", 1}};
// AdUnitName uses the value as an index, so the order must match AdUnit: 2 gives Rewarded, while 4
// or -1 gives an empty name.
constexpr platform::EnumValue kUnits[] = {
    {"AppOpen", 0}, {"Interstitial", 1}, {"Rewarded", 2}, {"RewardedInterstitial", 3}};
constexpr platform::EnumValue kSizes[] = {
    {"Banner", 0}, {"MediumRectangle", 1}, {"IABBanner", 2}, {"Leaderboard", 3}, {"Adaptive", 4}};
}  // namespace

std::span<const platform::EnumValue> EnumNames(AdNetwork) {
    return kNetworks;
}
std::span<const platform::EnumValue> EnumNames(AdUnit) {
    return kUnits;
}
std::span<const platform::EnumValue> EnumNames(BannerSize) {
    return kSizes;
}

std::string_view AdUnitName(AdUnit adUnit) {
    const int v = static_cast<int>(adUnit);
    if (v < 0 || v >= static_cast<int>(std::size(kUnits))) return {};
    return kUnits[v].name;
}

}  // namespace Halvo::AdPlugin::Models
