#pragma once
// A trail of footprint sprites blinking between two colours: every
// `changeMaterialColorTime` seconds of game time the even and the odd prints swap colours.
// The phase survives a disable, so the trail resumes where it stopped.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/SpriteRenderer.h"

class FootstepsManager : public platform::Component {
    TB_CLASS(FootstepsManager, platform::Component)

    platform::Color FirstColor{1, 0, 0, 1};
    platform::Color SecondColor{1, 0.9215686f, 0.0156863f, 1};
    // The prints; when empty, collected once from the active children (this object included).
    std::vector<platform::Handle<platform::SpriteRenderer>> footSteps;
    float changeMaterialColorTime = 1;
    bool togggle = true;

    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Routine ChangeMaterialColor();
    // Print i gets SecondColor when (i is even) == togggle, else FirstColor, on a material
    // of its own.
    void ColourFootprints();

    bool collected_ = false;
    platform::RoutineHandle blinking_;
};
