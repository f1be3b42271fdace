#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
// Set from the game's thread, read by the renderer's: the same thread today, but a frame
// must never see a torn value.
std::atomic<int>& StoredQuality() {
    static std::atomic<int> quality{static_cast<int>(RenderSettings::kDefaultQuality)};
    return quality;
}
}  // namespace

RenderQuality RenderSettings::Quality() {
    return static_cast<RenderQuality>(StoredQuality().load(std::memory_order_relaxed));
}

void RenderSettings::Quality(RenderQuality quality) {
    QualityIndex(static_cast<int>(quality));
}

void RenderSettings::QualityIndex(int index) {
    const int clamped = std::clamp(index, static_cast<int>(RenderQuality::Low),
                                   static_cast<int>(RenderQuality::High));
    StoredQuality().store(clamped, std::memory_order_relaxed);
}

RenderFeatures RenderSettings::FeaturesOf(RenderQuality quality) {
    RenderFeatures f;
    if (quality == RenderQuality::Low) return f;
    f.shadows = f.specular = f.skyGradient = f.fog = true;
    f.shadowMapSize = 1024;
    if (quality == RenderQuality::High) {
        f.shadowMapSize = 1024;
        f.shadowFilterRadius = 1;
        f.antialiasing = true;
    }
    return f;
}

}  // namespace platform
