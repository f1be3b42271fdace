#pragma once
// Fits canvas scaling to wide screens on the first frame (and whenever asked): above 2:1
// every canvas scaler matches height, above 1.7:1 it leans 0.8 towards height, narrower
// screens keep the scene's value.

#include "platform/core/Component.h"

class ScreenResolutionHandler : public platform::Component {
    TB_CLASS(ScreenResolutionHandler, platform::Component)

    void Start() override;
    // Every loaded canvas, inactive ones included, with a scaler on its object.
    void SetMultiResolutionScreens();
    // The match factor for a screen of that aspect (width / height); negative: leave it.
    static float MatchFor(double aspect);
};
