#pragma once
// One placement of the configuration: its AdEvent name, whether it shows anything, and the
// networks to try for it, in order.

#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "plugins/ads/models/AdNetwork.h"

namespace Halvo::AdPlugin::Models {

struct AdEventData {
    TB_RECORD(AdEventData)
    std::string Name;
    bool Enabled = false;
    std::vector<AdNetwork> AdNetworks;
};

}  // namespace Halvo::AdPlugin::Models
