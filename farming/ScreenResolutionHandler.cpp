/*
 * Turns the screen's aspect ratio into a match factor and writes it to the canvas scalers. Start
 * applies it once; a later change of screen size needs another call to SetMultiResolutionScreens.
 */
#include "farming/ScreenResolutionHandler.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

namespace {

// Widest first; both bounds strict, so exactly 2:1 leans 0.8 and exactly 1.7:1 is left.
struct AspectStep {
    double above;
    float match;
};
// Must stay in descending order, since MatchFor takes the first step that fits: with 1.7 first, a
// 2.2:1 screen would get 0.8.
constexpr AspectStep kSteps[] = {{2.0, 1.0f}, {1.7, 0.8f}};

}  // namespace

void ScreenResolutionHandler::Reflect(platform::ClassBuilder<ScreenResolutionHandler>& b) {
    b.Method<&ScreenResolutionHandler::SetMultiResolutionScreens>("SetMultiResolutionScreens");
}
TB_REGISTER_CLASS(ScreenResolutionHandler)

float ScreenResolutionHandler::MatchFor(double aspect) {
    // 1920 x 1080 is about 1.78 and gives 0.8; 2400 x 1080 is about 2.22 and gives 1.
    for (const AspectStep& step : kSteps)
        if (aspect > step.above) return step.match;
    return -1;
}

void ScreenResolutionHandler::Start() {
    SetMultiResolutionScreens();
}

void ScreenResolutionHandler::SetMultiResolutionScreens() {
    const int height = platform::Device::ScreenHeight();
    if (height <= 0) return;  // no screen yet: nothing to fit
    const double aspect =
        static_cast<double>(platform::Device::ScreenWidth()) / static_cast<double>(height);
    const float match = MatchFor(aspect);
    if (match < 0) return;
    std::vector<platform::Canvas*> canvases;
    GetWorld().FindObjectsOfType(canvases, true);
    for (platform::Canvas* canvas : canvases)
        if (auto* scaler = canvas->GameObject().GetComponent<platform::CanvasScaler>())
            scaler->MatchWidthOrHeight(match);
}
