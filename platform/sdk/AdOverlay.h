#pragma once
// Draws the simulated ads over the game and takes the presses meant for them: the banners
// the SDKs show (AdSimulators::Banners, at their network's position code) and the
// full-screen ad on screen (AdSimulators::ShowingAd) with its countdown and a close button.
// Closing a full-screen ad goes through AdSimulators::CloseShowingAd: a rewarded ad closed
// before its countdown ends counts as skipped. While a full-screen ad shows, every press
// is the overlay's; a press on a banner is the banner's. Neither reaches the UI.
//
// Sizes: banners are in density-independent units, one unit = ScreenDensity() pixels.
// Layout is computed from the simulators' state and the screen size at each call, so
// it follows resizes. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/ui/PointerInterceptor.h"
#include "platform/ui/UIRect.h"

namespace platform::gfx {
class GlRenderer;
}

namespace platform {

class AdOverlay final : public PointerInterceptor {
public:
    // The process's one overlay: the ad simulators' install puts it in front of the UI
    // (UIEvents::Interceptor), headless or in a window, and the window draws it.
    static AdOverlay& Shared();

    // Part paths, for presses by path and reports of what covers a button.
    static constexpr std::string_view kBannerPath = "AdOverlay/Banner";
    static constexpr std::string_view kAdPath = "AdOverlay/Ad";
    static constexpr std::string_view kCloseButtonPath = "AdOverlay/CloseBtn";

    // Pixels per density-independent unit: a landscape phone is 360 units tall.
    static float ScreenDensity(Vector2 screenSize);
    // Where a banner sits (screen pixels, origin lower-left), from its network's position
    // code: Admob 0 top, 1 bottom, 2 top-left, 3 top-right, 4 bottom-left, 5 bottom-right,
    // 6 centre; Unity 0 top-left, 1 top-centre, 2 top-right, 3 bottom-left,
    // 4 bottom-centre, 5 bottom-right, 6 centre. An unknown code is bottom-centre.
    static UIArea BannerArea(const BannerState& banner, Vector2 screenSize);
    // The full-screen ad's close button (top-right corner).
    static UIArea CloseButtonArea(Vector2 screenSize);
    // Whole seconds left on the ad's countdown (0 once it has run out).
    static int SecondsLeft(const ShowingAdState& ad, double now);
    // What the full-screen ad says ("Admob rewarded ad", "reward in 3", "tap X to close").
    static std::string Headline(const ShowingAdState& ad);
    static std::string Countdown(const ShowingAdState& ad, double now);

    // Draws the banners and the full-screen ad after the frame (RenderFrame) was drawn. The
    // ad's texts are rebuilt only when they change, so a steady frame allocates nothing.
    void Draw(gfx::GlRenderer& renderer, int width, int height);

    // PointerInterceptor
    bool TakePointerDown(int pointer, Vector2 screenPoint, Vector2 screenSize) override;
    void TakePointerUp(int pointer, Vector2 screenPoint, Vector2 screenSize) override;
    bool BlocksGameInput() const override;
    std::string_view PartAt(Vector2 screenPoint, Vector2 screenSize) const override;
    std::optional<UIArea> PartArea(std::string_view path, Vector2 screenSize) const override;

private:
    // One bit per pointer whose press went down on the close button: another finger's
    // press elsewhere does not undo it.
    uint32_t closePresses_ = 0;
    // The texts of the ad last drawn, keyed by when it opened and the seconds left.
    double textOpenedAt_ = -1;
    int textSecondsLeft_ = -1;
    std::string headline_;
    std::string countdown_;
};

}  // namespace platform
