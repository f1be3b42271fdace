#pragma once
// A HUD navigation target: a marker on an object the player should go to. The active ones
// are targets; the route line goes to the first active one found.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace platform::kits {

class NavigationTarget : public Component {
    TB_CLASS(NavigationTarget, Component)

    std::string label;  // what the HUD may show beside the marker

    // Moves on whenever a target is created, enabled, disabled or destroyed: the first
    // active one can only change then, so a cached answer is good while it stands still.
    static uint64_t Changes() { return changes_; }

    void Awake() override { ++changes_; }
    void OnEnable() override { ++changes_; }
    void OnDisable() override { ++changes_; }
    void OnDestroy() override { ++changes_; }

private:
    static inline uint64_t changes_ = 1;
};

}  // namespace platform::kits
