#pragma once
// Scales a canvas with the screen: the layout is made for `referenceResolution`, and the
// scale factor blends the width ratio and the height ratio logarithmically by
// `matchWidthOrHeight` (0 = match width, 1 = match height, clamped to 0..1):
//     factor = 2 ^ lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), match)

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace platform {

class CanvasScaler : public Component {
    TB_CLASS(CanvasScaler, Component)

    Vector2 referenceResolution{1920, 1080};

    float MatchWidthOrHeight() const;
    void MatchWidthOrHeight(float match);
    // Screen pixels per canvas unit; 1 for a degenerate screen or reference.
    float ScaleFactor(Vector2 screenSize) const;

private:
    float matchWidthOrHeight = 0;
};

}  // namespace platform
