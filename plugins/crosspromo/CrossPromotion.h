#pragma once
// The cross-promotion list as the file host serves it: the promoted apps in display order.

#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace Halvo::CrossPromoPlugin {

struct CrossPromotionUnit {
    TB_RECORD(CrossPromotionUnit)
    // Opened when this app's icon is tapped (its store page).
    std::string GameUrl;
    // The icon image; relative addresses are taken from the list's own address.
    std::string IconUrl;
};

struct CrossPromotion {
    TB_RECORD(CrossPromotion)
    std::vector<CrossPromotionUnit> CrossPromotionUnits;
};

}  // namespace Halvo::CrossPromoPlugin
