/*
 * Lays out, draws and hit-tests the simulated ads, reading the ad and banner state from
 * AdSimulators on each call. Drawing and pointer handling share the same area functions, so what
 * is seen is also what can be pressed. A full-screen ad takes precedence over banners throughout.
 * The overlay itself keeps just the pending close-button presses and the cached ad texts.
 */
#include "platform/sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GlRenderer.h"

namespace platform {

namespace {

// Where a position code puts a banner: a fraction of the free space on each axis
// (0 left / bottom, 0.5 centre, 1 right / top).
struct Anchor {
    float x, y;
};
// Indexed by the network's position code. Both tables must keep seven entries: BannerArea checks
// codes against 7 and picks between the arrays by reference, which needs them to have the same
// type.
constexpr Anchor kAdmobAnchors[] = {
    {0.5f, 1}, {0.5f, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0.5f, 0.5f},
};
constexpr Anchor kUnityAnchors[] = {
    {0, 1}, {0.5f, 1}, {1, 1}, {0, 0}, {0.5f, 0}, {1, 0}, {0.5f, 0.5f},
};
constexpr Anchor kUnknownAnchor{0.5f, 0};

constexpr Color kBannerFill{0.96f, 0.93f, 0.55f, 1};
constexpr Color kBannerText{0.15f, 0.12f, 0.05f, 1};
constexpr Color kAdBackdrop{0.08f, 0.09f, 0.14f, 1};
constexpr Color kAdPanel{0.20f, 0.36f, 0.62f, 1};
constexpr Color kAdText{1, 1, 1, 1};
constexpr Color kCloseFill{0.85f, 0.2f, 0.2f, 1};

const char* KindLabel(AdKind kind) {
    switch (kind) {
        case AdKind::AppOpen:
            return "app-open ad";
        case AdKind::Interstitial:
            return "interstitial ad";
        case AdKind::Rewarded:
            return "rewarded ad";
        case AdKind::RewardedInterstitial:
            return "rewarded interstitial ad";
        case AdKind::Banner:
            return "banner";
    }
    return "ad";
}

bool Rewarding(AdKind kind) {
    return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
}

const char* NetworkLabel(AdNetworkId network) {
    return network == AdNetworkId::Admob ? "Admob" : "Unity";
}

}  // namespace

// Uses the shorter side, so rotating the screen keeps the density: 1920x1080 and 1080x1920 both
// give 3. Screens under 360 pixels stay at 1 rather than shrinking the ads.
float AdOverlay::ScreenDensity(Vector2 screenSize) {
    return std::max(1.0f, std::min(screenSize.x, screenSize.y) / 360.0f);
}

// The size is capped at the screen, so the free space multiplied by the anchor is never negative.
// Example: a 320x50 Admob banner with code 1 on 1920x1080 has density 3, becomes 960x150 and lands
// at x = (1920 - 960) * 0.5 = 480, y = 0. The position is rounded to whole pixels.
UIArea AdOverlay::BannerArea(const BannerState& banner, Vector2 screen) {
    const float density = ScreenDensity(screen);
    const float w = std::min(screen.x, banner.width * density);
    const float h = std::min(screen.y, banner.height * density);
    const auto& anchors = banner.network == AdNetworkId::Admob ? kAdmobAnchors : kUnityAnchors;
    const bool known = banner.positionCode >= 0 && banner.positionCode < 7;
    const Anchor a = known ? anchors[banner.positionCode] : kUnknownAnchor;
    return {std::round((screen.x - w) * a.x), std::round((screen.y - h) * a.y), w, h};
}

UIArea AdOverlay::CloseButtonArea(Vector2 screen) {
    const float side = 40 * ScreenDensity(screen);
    const float margin = 12 * ScreenDensity(screen);
    return {screen.x - side - margin, screen.y - side - margin, side, side};
}

// Rounds up, so 2.5 seconds left reads 3 and 0 appears only when time is up. The tiny subtraction
// keeps floating-point noise from adding a second: 5.0000000001 left still gives 5, not 6.
int AdOverlay::SecondsLeft(const ShowingAdState& ad, double now) {
    return std::max(0, static_cast<int>(std::ceil(ad.closesAt - now - 1e-9)));
}

std::string AdOverlay::Headline(const ShowingAdState& ad) {
    return std::string(NetworkLabel(ad.network)) + " " + KindLabel(ad.kind);
}

std::string AdOverlay::Countdown(const ShowingAdState& ad, double now) {
    const int left = SecondsLeft(ad, now);
    if (left == 0) return Rewarding(ad.kind) ? "reward earned: tap X to close" : "tap X to close";
    return (Rewarding(ad.kind) ? "reward in " : "ad ends in ") + std::to_string(left);
}

// Paint order matters: banners go first, so the full-screen backdrop covers them, and the close
// button goes last, on top of the panel.
void AdOverlay::Draw(gfx::GlRenderer& renderer, int width, int height) {
    const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
    const float density = ScreenDensity(screen);
    for (const BannerState& banner : AdSimulators::Banners()) {
        if (!banner.visible) continue;
        const UIArea area = BannerArea(banner, screen);
        renderer.FillRect(area, kBannerFill);
        renderer.DrawText(area, std::string_view(NetworkLabel(banner.network)),
                          std::min(area.height * 0.5f, 16 * density), kBannerText);
    }
    const ShowingAdState* ad = AdSimulators::ShowingAd();
    if (!ad) return;
    renderer.FillRect({0, 0, screen.x, screen.y}, kAdBackdrop);
    const UIArea panel{screen.x * 0.15f, screen.y * 0.25f, screen.x * 0.7f, screen.y * 0.5f};
    renderer.FillRect(panel, kAdPanel);
    const UIArea top{panel.x, panel.y + panel.height * 0.5f, panel.width, panel.height * 0.5f};
    const UIArea bottom{panel.x, panel.y, panel.width, panel.height * 0.5f};
    const double now = AdSimulators::Now();
    const int left = SecondsLeft(*ad, now);
    // The opening time tells one ad from the next, and the whole seconds tell when the countdown
    // text changes. An early close also refreshes it, because closing pulls closesAt forward and
    // the seconds drop to 0.
    if (ad->openedAt != textOpenedAt_ || left != textSecondsLeft_) {
        textOpenedAt_ = ad->openedAt;
        textSecondsLeft_ = left;
        headline_ = Headline(*ad);
        countdown_ = Countdown(*ad, now);
    }
    renderer.DrawText(top, headline_, 28 * density, kAdText);
    renderer.DrawText(bottom, countdown_, 20 * density, kAdText);
    const UIArea close = CloseButtonArea(screen);
    renderer.FillRect(close, kCloseFill);
    renderer.DrawText(close, "X", close.height * 0.6f, kAdText);
}

namespace {
// A pointer outside 0..31 gets no bit, since shifting by 32 or more is undefined. Such a pointer
// can still be blocked by an ad but can never close it.
uint32_t PointerBit(int pointer) {
    return pointer >= 0 && pointer < 32 ? 1u << pointer : 0u;
}
}  // namespace

bool AdOverlay::TakePointerDown(int pointer, Vector2 point, Vector2 screen) {
    // A new press starts afresh, even if this pointer's previous release never arrived here.
    closePresses_ &= ~PointerBit(pointer);
    if (AdSimulators::ShowingAd()) {
        if (CloseButtonArea(screen).Contains(point)) closePresses_ |= PointerBit(pointer);
        return true;
    }
    // A banner holds its press (it would open the advertiser's page on a phone).
    for (const BannerState& banner : AdSimulators::Banners())
        if (banner.visible && BannerArea(banner, screen).Contains(point)) return true;
    return false;
}

// The ad is looked up again because it may have closed by itself while the button was held. The
// pointer's bit is cleared whatever the result, so one press closes at most one ad.
void AdOverlay::TakePointerUp(int pointer, Vector2 point, Vector2 screen) {
    // A close is a press and a release of one pointer both on the button, as with any button.
    const bool pressedClose = (closePresses_ & PointerBit(pointer)) != 0;
    closePresses_ &= ~PointerBit(pointer);
    if (pressedClose && AdSimulators::ShowingAd() && CloseButtonArea(screen).Contains(point))
        AdSimulators::CloseShowingAd();
}

bool AdOverlay::BlocksGameInput() const {
    return AdSimulators::ShowingAd() != nullptr;
}

AdOverlay& AdOverlay::Shared() {
    static AdOverlay overlay;
    return overlay;
}

// Tests in the same order as TakePointerDown, so the reported part is the one that would take the
// press. An empty result means the overlay has nothing at that point.
std::string_view AdOverlay::PartAt(Vector2 point, Vector2 screen) const {
    if (AdSimulators::ShowingAd())
        return CloseButtonArea(screen).Contains(point) ? kCloseButtonPath : kAdPath;
    for (const BannerState& banner : AdSimulators::Banners())
        if (banner.visible && BannerArea(banner, screen).Contains(point)) return kBannerPath;
    return {};
}

// All banners share one path, so the first visible one in the list gives the area. The ad paths
// have an area only while an ad is showing.
std::optional<UIArea> AdOverlay::PartArea(std::string_view path, Vector2 screen) const {
    const bool showing = AdSimulators::ShowingAd() != nullptr;
    if (path == kCloseButtonPath && showing) return CloseButtonArea(screen);
    if (path == kAdPath && showing) return UIArea{0, 0, screen.x, screen.y};
    if (path == kBannerPath)
        for (const BannerState& banner : AdSimulators::Banners())
            if (banner.visible) return BannerArea(banner, screen);
    return std::nullopt;
}

}  // namespace platform
