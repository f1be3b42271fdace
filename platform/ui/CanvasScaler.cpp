/*
 * Turns the screen size and a reference resolution into one canvas scale, blending the two axis
 * ratios as powers of two.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CanvasScaler::Reflect(ClassBuilder<CanvasScaler>& b) {
    b.Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Method<static_cast<void (CanvasScaler::*)(float)>(&CanvasScaler::MatchWidthOrHeight)>(
            "MatchWidthOrHeight");
}
TB_REGISTER_CLASS(CanvasScaler)

float CanvasScaler::MatchWidthOrHeight() const {
    // Clamped on reading too, because reflection can write the field past the setter.
    return std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
}

void CanvasScaler::MatchWidthOrHeight(float match) {
    matchWidthOrHeight = std::clamp(match, 0.0f, 1.0f);
}

float CanvasScaler::ScaleFactor(Vector2 screenSize) const {
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1.0f;
    // Blending the logarithms keeps a match of 0.5 neutral between a screen twice as wide
    // and one twice as tall.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float match = MatchWidthOrHeight();
    // With reference 1920 by 1080, a 3840 by 1080 screen gives logarithms 1 and 0; match 0.5
    // yields 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace platform
