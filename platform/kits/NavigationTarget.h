#pragma once
// A HUD navigation target: a marker on an object the player should go to. The active ones
// are targets; the route line goes to the first active one found.

#include <string>

#include "platform/core/Component.h"

namespace platform::kits {

class NavigationTarget : public Component {
    TB_CLASS(NavigationTarget, Component)

    std::string label;  // what the HUD may show beside the marker
};

}  // namespace platform::kits
