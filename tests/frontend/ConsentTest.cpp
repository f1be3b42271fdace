// The consent scene at build index 0: the question on a first launch, agree and decline
// both stored and both going on to "Splash", a later launch skipping it, the policy link,
// and an answer given outside the first scene.

#include <gtest/gtest.h>

#include <string>

#include "core/PrefsConstants.h"
#include "frontend/UserConsent.h"
#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/frontend/MainMenuTestKit.h"

using menutest::MenuWorld;

namespace {

constexpr const char* kPanel = "Canvas/PrivacyPanel";

int StoredConsent() {
    return platform::Preferences().GetInt(PrefsConstants::UserConsent, -1);
}

}  // namespace

TEST(ConsentTest, FirstLaunchAsksAndEitherAnswerIsStoredAndGoesOn) {
    struct Case {
        const char* button;
        int stored;
    };
    for (const Case& c : {Case{"AgreeBtn", 1}, Case{"DeclineBtn", 0}}) {
        SCOPED_TRACE(c.button);
        MenuWorld m;
        m.Load("Consent");
        EXPECT_EQ(m.world.ActiveSceneBuildIndex(), 0);
        EXPECT_FALSE(m.Shown(kPanel));
        m.Frames(1);
        EXPECT_TRUE(m.Shown(kPanel));
        m.Frames(30);
        EXPECT_EQ(m.world.ActiveSceneName(), "Consent");  // it waits for the answer
        EXPECT_EQ(StoredConsent(), -1);

        ASSERT_TRUE(m.Click(std::string(kPanel) + "/" + c.button));
        EXPECT_EQ(StoredConsent(), c.stored);
        EXPECT_FALSE(m.Shown(kPanel));
        m.Frames(1);
        EXPECT_EQ(m.world.ActiveSceneName(), "Splash");
    }
}

TEST(ConsentTest, TheQuestionCoversTheTopBarsCoinOffer) {
    MenuWorld m;
    m.Load("Consent");
    m.Frames(1);
    ASSERT_TRUE(m.Shown(kPanel));
    // A finger on the free-coins button lands on the question: no ad before the answer.
    const platform::SceneObject* offer = m.Find("TopBar/CoinBox/FreeCoinsBtn");
    ASSERT_TRUE(offer && offer->ActiveInHierarchy());
    const platform::Vector2 screen{1920, 1080};
    const platform::Vector2 point =
        offer->GetComponent<platform::UIRect>()->ScreenArea(screen).Center();
    platform::SceneObject* hit = platform::UIEvents::HitTest(m.world, point, screen);
    while (hit && hit != offer && hit != m.Find(kPanel)) hit = hit->Parent();
    EXPECT_EQ(hit, m.Find(kPanel));
}

TEST(ConsentTest, ALaterLaunchGoesStraightToSplash) {
    for (const int stored : {1, 0}) {
        SCOPED_TRACE(stored);
        MenuWorld m;
        platform::Preferences().SetInt(PrefsConstants::UserConsent, stored);
        m.Load("Consent");
        m.Frames(1);  // the first frame asks for the load, which happens at its end
        EXPECT_FALSE(m.Shown(kPanel));
        m.Frames(1);
        EXPECT_EQ(m.world.ActiveSceneName(), "Splash");
        EXPECT_EQ(StoredConsent(), stored);
    }
}

TEST(ConsentTest, ThePolicyLinkIsReportedAndOpened) {
    MenuWorld m;
    m.Load("Consent");
    ASSERT_TRUE(m.Until([] {
        auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
        return analytics && analytics->Initialized();
    }));
    ASSERT_TRUE(m.Click(std::string(kPanel) + "/PrivacyLinkBtn"));
    const auto* consent = m.world.FindObjectOfType<UserConsent>();
    ASSERT_TRUE(consent);
    ASSERT_EQ(platform::Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(platform::Device::OpenedUrls()[0], consent->PrivacyLink);
    EXPECT_EQ(m.AnalyticsLog(), (std::vector<std::string>{"PrivacyBtn"}));
    EXPECT_TRUE(m.Shown(kPanel));  // still waiting for the answer
}

TEST(ConsentTest, AnAnswerOutsideTheFirstSceneIsStoredWithoutLeaving) {
    MenuWorld m;
    m.Load("Splash");
    platform::SceneObject* holder = m.world.CreateObject("Consent");
    auto* consent = holder->AddComponent<UserConsent>();
    consent->PrivacyPanel = m.world.CreateObject("Panel", holder);
    consent->PrivacyPanel->SetActive(false);
    m.Frames(1);
    EXPECT_TRUE(consent->PrivacyPanel->ActiveSelf());
    consent->AgreePolicy(false);
    EXPECT_EQ(StoredConsent(), 0);
    EXPECT_FALSE(consent->PrivacyPanel->ActiveSelf());
    m.Frames(1);
    EXPECT_EQ(m.world.ActiveSceneName(), "Splash");
}
