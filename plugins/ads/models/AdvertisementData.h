#pragma once
// One full-screen unit of a network: the AdUnit name it serves, its gate, and its ids.

#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace Halvo::AdPlugin::Models {

struct AdvertisementData {
    TB_RECORD(AdvertisementData)
    std::string Name;
    bool Enabled = false;
    std::vector<std::string> Ids;
};

}  // namespace Halvo::AdPlugin::Models
