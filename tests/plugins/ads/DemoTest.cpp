// The ad plugin's demo component: its message panel and a rewarded ad run by hand.

#include <gtest/gtest.h>

#include <string_view>

#include "platform/core/Reflect.h"
#include "platform/ui/Text.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/ads/demo/Demo.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;

namespace {

// Adds the demo component and its panel to the ads world. Build or StartLoaded is still left to
// the test, as each one needs a different download result.
class DemoTest : public AdsTest {
protected:
    void AddDemo() {
        platform::SceneObject* canvas = world_.CreateObject("DemoCanvas");
        demo_ = canvas->AddComponent<Demo>();
        panel_ = world_.CreateObject("MessagePanel", canvas);
        text_ = world_.CreateObject("PanelText", panel_)->AddComponent<platform::Text>();
        // The panel starts hidden, so a test that finds it active knows that a message opened it.
        panel_->SetActive(false);
        demo_->MessagePanel = panel_;
        demo_->PanelText = text_;
    }

    Demo* demo_ = nullptr;
    platform::SceneObject* panel_ = nullptr;
    platform::Text* text_ = nullptr;
};

}  // namespace

TEST_F(DemoTest, EachMessageClosesThePanelTwoSecondsAfterItAppeared) {
    Refuse();
    Build(QuickSettings());
    AddDemo();
    // Timeline: "first" appears at 0 s and "second" at 1 s. The panel is still open at 1.95 s and
    // closed at 2.05 s, when "second" is only 1.05 s old, so a new message does not extend the
    // time.
    demo_->ShowPanel("first");
    StepSeconds(1);
    demo_->ShowPanel("second");
    EXPECT_EQ(text_->GetText(), "second");
    StepSeconds(0.95);
    EXPECT_TRUE(panel_->ActiveSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(panel_->ActiveSelf());  // the first message's routine closed it
}

TEST_F(DemoTest, RewardedAdThatCompletesAddsCoins) {
    AddDemo();
    StartLoaded(ReadData("config.json"), QuickSettings());
    demo_->ShowRewardedAd();
    // The ad closes after 1 s, so the coins message is up at 1.1 s. It is still up at 3.0 s and
    // gone by 3.2 s, which brackets the two seconds counted from the ad's end.
    StepSeconds(1.1);
    EXPECT_TRUE(panel_->ActiveSelf());
    EXPECT_EQ(text_->GetText(), "100 Coins Added");
    StepSeconds(1.9);
    EXPECT_TRUE(panel_->ActiveSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(panel_->ActiveSelf());
}

TEST_F(DemoTest, NothingReadyShowsAdNotShown) {
    Refuse();
    Build(QuickSettings());
    AddDemo();
    // No frame has run since Build, so no configuration is loaded, and the message has to appear
    // within this call.
    demo_->ShowInterstitial();
    EXPECT_EQ(text_->GetText(), "Ad Not Shown");
    EXPECT_TRUE(panel_->ActiveSelf());
}

// Methods are looked up by name at run time, so the compiler cannot notice a renamed or
// unregistered one. A null result here stands for a button or callback that would find no target.
TEST(AdBindings, ButtonsAndCallbackListsReachEveryOperationByName) {
    for (std::string_view name : {"SingleEvent", "ParameterizedEvent", "ShowAppOpen",
                                  "ShowAdaptiveBanner", "HideAdaptiveBanner", "ShowInterstitial",
                                  "ShowGameplayAd", "ShowRewardedAd", "ShowRewardedInterstitial"})
        EXPECT_NE(platform::ClassInfoOf<Demo>().FindMethod(name), nullptr) << name;
    using Halvo::AdPlugin::Manager::HalvoAdsHandler;
    for (std::string_view name : {"Download", "Initialize", "ShowBanner", "HideBanner",
                                  "ShowAdaptiveBanner", "HideAdaptiveBanner"})
        EXPECT_NE(platform::ClassInfoOf<HalvoAdsHandler>().FindMethod(name), nullptr) << name;
}
