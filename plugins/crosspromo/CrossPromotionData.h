#pragma once
// The downloaded icons and the store addresses of their apps: entry i of GameUrls belongs to
// the icon at entry i of GameIcons. Only apps whose icon arrived are listed. Only the shown
// icon and the next hold a sprite; the others are null until their turn comes near.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace Halvo::CrossPromoPlugin {

struct CrossPromotionData {
    std::vector<std::shared_ptr<platform::Sprite>> GameIcons;
    std::vector<std::string> GameUrls;
};

}  // namespace Halvo::CrossPromoPlugin
