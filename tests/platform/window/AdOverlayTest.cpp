// The ad overlay: where banners and the close button sit, what a press on them does to the
// simulated ads, and that it draws them over the frame.

#include "platform/sdk/AdOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "tests/platform/EngineTestKit.h"

using namespace platform;
using nlohmann::json;

namespace {

// Expected areas in the tests are pixels with y up, so a 100 pixel strip touching the top edge
// starts at y 620, not 0.
constexpr Vector2 kScreen{1280, 720};  // two pixels per unit

// Fills in the state by hand, already loaded and visible, so the layout can be checked without a
// world, a simulator or a load.
BannerState Banner(AdNetworkId network, int code, int w = 320, int h = 50) {
    BannerState b;
    b.network = network;
    b.positionCode = code;
    b.width = w;
    b.height = h;
    b.loaded = b.visible = true;
    return b;
}

// Fill rate 1 and no load time let a test expect its ad within a frame or two; only the running
// time differs between tests.
json Kind(double showSeconds) {
    return {{"fillRate", 1}, {"loadSeconds", 0}, {"showSeconds", showSeconds}};
}

// A rewarded Admob ad on screen, with what its show reported.
struct ShownRewarded {
    // Null until the load callback hands the ad over, which is what ShowRewarded asserts on before
    // it shows it.
    std::shared_ptr<admob::RewardedAd> ad;
    bool rewarded = false, closed = false;
};

// Takes one step to deliver the load and one to bring the ad up. It returns void because gtest's
// ASSERT macros leave the function they stand in with a plain return.
void ShowRewarded(World& world, ShownRewarded& shown) {
    admob::RewardedAd::Load("r", {}, [&](auto loaded, auto) { shown.ad = loaded; });
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(shown.ad);
    // Hooked up before Show, so a close cannot happen while nobody is listening. Both callbacks
    // write through a reference, so `shown` has to outlive the ad's show.
    shown.ad->OnAdFullScreenContentClosed = [&] { shown.closed = true; };
    shown.ad->Show([&](admob::Reward) { shown.rewarded = true; });
    world.Step(1.0 / 60.0);
    ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
}

class AdOverlayTest : public ::testing::Test {
protected:
    // The setting is static and one test turns it on. Resetting it here keeps it out of later
    // tests even when that test stops early at a failed ASSERT.
    void TearDown() override { AdSimulators::PlayerClosesAds(false); }
    World world;
    AdOverlay overlay;
};

}  // namespace

// The two networks number their positions differently: code 0 is top centre for Admob but top left
// for Unity, so the code means nothing without its network. The numbers follow from the size:
// centred x is (1280 - 640) / 2 = 320, right x is 1280 - 640 = 640, top y is 720 - 100 = 620 and
// middle y is (720 - 100) / 2 = 310.
TEST(AdOverlayLayout, BannersSitAtTheirNetworksPositionCode) {
    struct Case {
        AdNetworkId network;
        int code;
        UIArea area;
    };
    // 320 x 50 units are 640 x 100 pixels on a 1280 x 720 screen.
    const Case cases[] = {
        {AdNetworkId::Admob, 0, {320, 620, 640, 100}},  // top
        {AdNetworkId::Admob, 1, {320, 0, 640, 100}},    // bottom
        {AdNetworkId::Admob, 2, {0, 620, 640, 100}},    // top-left
        {AdNetworkId::Admob, 3, {640, 620, 640, 100}},  // top-right
        {AdNetworkId::Admob, 4, {0, 0, 640, 100}},      // bottom-left
        {AdNetworkId::Admob, 5, {640, 0, 640, 100}},    // bottom-right
        {AdNetworkId::Admob, 6, {320, 310, 640, 100}},  // centre
        {AdNetworkId::Unity, 0, {0, 620, 640, 100}},    // top-left
        {AdNetworkId::Unity, 1, {320, 620, 640, 100}},  // top-centre
        {AdNetworkId::Unity, 2, {640, 620, 640, 100}},  // top-right
        {AdNetworkId::Unity, 3, {0, 0, 640, 100}},      // bottom-left
        {AdNetworkId::Unity, 4, {320, 0, 640, 100}},    // bottom-centre
        {AdNetworkId::Unity, 5, {640, 0, 640, 100}},    // bottom-right
        {AdNetworkId::Unity, 6, {320, 310, 640, 100}},  // centre
        {AdNetworkId::Unity, 9, {320, 0, 640, 100}},    // unknown: bottom-centre
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdOverlay::BannerArea(Banner(c.network, c.code), kScreen), c.area)
            << AdNetworkName(c.network) << " " << c.code;
    // Wider than the screen: cut to it.
    EXPECT_EQ(AdOverlay::BannerArea(Banner(AdNetworkId::Admob, 1, 728, 90), {640, 360}),
              (UIArea{0, 0, 640, 90}));
    // An 80 pixel square, 24 pixels in from the right (1280 - 1176 - 80) and from the top (720 -
    // 616 - 80).
    EXPECT_EQ(AdOverlay::CloseButtonArea(kScreen), (UIArea{1176, 616, 80, 80}));
}

TEST(AdOverlayLayout, CountdownTexts) {
    ShowingAdState ad;
    ad.kind = AdKind::Rewarded;
    ad.closesAt = 5;
    struct Case {
        AdKind kind;
        double now;
        int left;
        const char* text;
    };
    // Seconds are rounded up and stop at 0: with the end at 5, a clock at 4.2 leaves 0.8 and shows
    // 1, 0.5 leaves 4.5 and shows 5, and 7 is past the end and shows 0. So 0 appears only once the
    // time has really run out.
    const Case cases[] = {
        {AdKind::Rewarded, 0, 5, "reward in 5"},
        {AdKind::Rewarded, 4.2, 1, "reward in 1"},
        {AdKind::Rewarded, 5, 0, "reward earned: tap X to close"},
        {AdKind::Interstitial, 0.5, 5, "ad ends in 5"},
        {AdKind::Interstitial, 7, 0, "tap X to close"},
    };
    for (const Case& c : cases) {
        ad.kind = c.kind;
        EXPECT_EQ(AdOverlay::SecondsLeft(ad, c.now), c.left) << c.text;
        EXPECT_EQ(AdOverlay::Countdown(ad, c.now), c.text);
    }
    // The loop left `kind` at Interstitial from its last case, and the expected headline depends
    // on that.
    ad.network = AdNetworkId::Unity;
    EXPECT_EQ(AdOverlay::Headline(ad), "Unity interstitial ad");
}

TEST_F(AdOverlayTest, BannerPressesAreTakenOthersGoThrough) {
    InstallAdSimulators(world, {{"admob", {{"banner", Kind(1)}}}});
    auto view = admob::BannerView::Create("b", admob::AdSize::Banner(), admob::AdPosition::Bottom);
    view->LoadAd({});
    // Gives the load its frames; the ASSERT below makes sure the banner is up before presses are
    // tried on it.
    enginetest::StepFrames(world, 2);
    ASSERT_TRUE(view->State()->visible);
    // The banner covers x 320 to 960 and y 0 to 100, so this lands in its middle, while y 300
    // below is well clear of it.
    EXPECT_TRUE(overlay.TakePointerDown(0, {640, 50}, kScreen));
    overlay.TakePointerUp(0, {640, 50}, kScreen);
    EXPECT_FALSE(overlay.TakePointerDown(0, {640, 300}, kScreen));
    // Unlike a full-screen ad, a banner takes only the presses on itself and leaves the game
    // playable.
    EXPECT_FALSE(overlay.BlocksGameInput());
    // The same point as the first press: a hidden banner must stop taking it.
    view->Hide();
    EXPECT_FALSE(overlay.TakePointerDown(0, {640, 50}, kScreen));
}

TEST_F(AdOverlayTest, ClosingTheFullScreenAdEarlySkipsItsReward) {
    // The test steps only a handful of frames, so a 30 second ad is nowhere near its end when it
    // is closed.
    InstallAdSimulators(world, {{"admob", {{"rewarded", Kind(30)}}}});
    ShownRewarded shown;
    ShowRewarded(world, shown);
    EXPECT_TRUE(overlay.BlocksGameInput());
    const Vector2 close = AdOverlay::CloseButtonArea(kScreen).Center();

    // Anywhere on the ad is the ad's; down on the close button and up elsewhere is no close.
    EXPECT_TRUE(overlay.TakePointerDown(0, {100, 100}, kScreen));
    // A release over the button does not count when the press began elsewhere on the ad.
    overlay.TakePointerUp(0, close, kScreen);
    EXPECT_TRUE(overlay.TakePointerDown(0, close, kScreen));
    overlay.TakePointerUp(0, {100, 100}, kScreen);
    // The step comes before the check so that a close, had one been asked for, would have had its
    // chance to happen.
    world.Step(1.0 / 60.0);
    EXPECT_NE(AdSimulators::ShowingAd(), nullptr);

    // One finger holds the close button while another touches the ad and lifts over the
    // button: the second finger closes nothing and does not undo the first one's press.
    EXPECT_TRUE(overlay.TakePointerDown(1, close, kScreen));
    // Presses are kept apart by pointer id. Pointer 2 goes down off the button, so its release
    // there must neither close the ad nor clear what pointer 1 holds.
    EXPECT_TRUE(overlay.TakePointerDown(2, {100, 100}, kScreen));
    overlay.TakePointerUp(2, close, kScreen);
    world.Step(1.0 / 60.0);
    EXPECT_NE(AdSimulators::ShowingAd(), nullptr);
    // Pointer 1 both pressed and released on the button, which is what makes a close.
    overlay.TakePointerUp(1, close, kScreen);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
    EXPECT_TRUE(shown.closed);
    EXPECT_FALSE(shown.rewarded);
    EXPECT_FALSE(overlay.BlocksGameInput());
}

TEST_F(AdOverlayTest, AnAdWatchedToItsEndWaitsForThePlayersCloseAndRewards) {
    // With this on, an ad whose time is up stays on screen until the close button is pressed,
    // which the checks before the press rely on.
    AdSimulators::PlayerClosesAds(true);
    InstallAdSimulators(world, {{"admob", {{"rewarded", Kind(1)}}}});
    ShownRewarded shown;
    ShowRewarded(world, shown);
    enginetest::StepFrames(world, 120);  // well past its second
    ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
    EXPECT_EQ(AdOverlay::SecondsLeft(*AdSimulators::ShowingAd(), AdSimulators::Now()), 0);
    EXPECT_FALSE(shown.closed);

    const Vector2 close = AdOverlay::CloseButtonArea(kScreen).Center();
    overlay.TakePointerDown(0, close, kScreen);
    overlay.TakePointerUp(0, close, kScreen);
    world.Step(1.0 / 60.0);
    EXPECT_TRUE(shown.closed);
    EXPECT_TRUE(shown.rewarded);
}

TEST_F(AdOverlayTest, DrawsTheBannerAndTheFullScreenAdOverTheFrame) {
    std::string error;
    // The context comes first because the renderer loads its GL functions through it. As the
    // earlier local it is also destroyed last, after the renderer.
    auto context = gfx::OffscreenContext::Create(640, 360, &error);
    ASSERT_TRUE(context) << error;
    auto renderer = gfx::GlRenderer::Create(gfx::OffscreenContext::GetProc, &error);
    ASSERT_TRUE(renderer) << error;
    // Callers count y from the bottom while the pixels run from the top row down. For (165, 355)
    // the row is 360 - 1 - 355 = 4 and the index (4 * 640 + 165) * 4 = 10900. Alpha is left out.
    auto pixel = [&](const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(360 - 1 - y) * 640 + size_t(x)) * 4;  // row 0 is the top
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };

    InstallAdSimulators(world, {{"admob", {{"banner", Kind(1)}, {"rewarded", Kind(30)}}}});
    auto view = admob::BannerView::Create("b", admob::AdSize::Banner(), admob::AdPosition::Top);
    view->LoadAd({});
    enginetest::StepFrames(world, 2);
    renderer->RenderFrame(world, 640, 360);
    // The banner is already up here but the overlay has not been drawn, so this is the bare frame
    // to compare with.
    const auto empty = renderer->ReadPixels(640, 360);
    renderer->RenderFrame(world, 640, 360);
    overlay.Draw(*renderer, 640, 360);
    const auto banner = renderer->ReadPixels(640, 360);
    // The banner is 320 x 50 at the top centre (one pixel per unit on this screen).
    const auto strip = pixel(banner, 165, 355);
    EXPECT_GT(strip[0], 200) << "the banner's light fill";
    EXPECT_GT(strip[1], 200);
    // The banner covers x 160 to 480 and y 310 to 360. Both points lie outside it and must match
    // the bare frame exactly.
    EXPECT_EQ(pixel(banner, 100, 355), pixel(empty, 100, 355)) << "beside the banner";
    EXPECT_EQ(pixel(banner, 165, 200), pixel(empty, 165, 200)) << "below it";

    ShownRewarded shown;
    ShowRewarded(world, shown);
    renderer->RenderFrame(world, 640, 360);
    overlay.Draw(*renderer, 640, 360);
    const auto ad = renderer->ReadPixels(640, 360);
    const UIArea close = AdOverlay::CloseButtonArea({640, 360});
    // Taken near the button's lower left corner rather than its middle, to read the fill.
    const auto red = pixel(ad, int(close.x + 3), int(close.y + 3));
    EXPECT_GT(red[0], 180) << "the close button";
    EXPECT_LT(red[1], 100);
    const auto backdrop = pixel(ad, 20, 20);
    EXPECT_LT(backdrop[0], 60) << "the ad's dark backdrop covers the frame";
    // The banner was never hidden, so a changed pixel at its old spot shows that the full-screen
    // ad is drawn on top of it.
    EXPECT_NE(pixel(ad, 165, 355), strip) << "and the banner";
}
