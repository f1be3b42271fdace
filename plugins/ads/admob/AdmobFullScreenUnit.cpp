/*
 * Steps the id rotation: with two ids, successive loads use 0, 1, 0.
 */
#include "plugins/ads/admob/AdmobFullScreenUnit.h"

namespace Halvo::AdPlugin::GoogleAdmob {

void AdmobFullScreenUnit::Reflect(platform::ClassBuilder<AdmobFullScreenUnit>&) {}

const std::string* AdmobFullScreenUnit::NextId(std::vector<std::string> newIds) {
    ids = std::move(newIds);
    ++currentIndex;
    if (currentIndex >= static_cast<int>(ids.size())) currentIndex = 0;
    if (ids.empty()) return nullptr;
    // Points into the stored list, so it is good only until that list is replaced.
    return &ids[static_cast<size_t>(currentIndex)];
}

}  // namespace Halvo::AdPlugin::GoogleAdmob
