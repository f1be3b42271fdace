// What the gameplay core asks of the ads and the top bar: the game start's interstitial and
// top banner, the result panels' interstitials, adaptive banner and coin box, the pause and
// Resume, Replay's placement, and the objective's OK. Each case's configuration enables only
// the placements it expects, so a call under another placement shows no ad.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/TopBarHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/Paths.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/sdk/AdSimulators.h"
#include "plugins/ads/AdHelper.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/plugins/ads/AdsTestKit.h"

namespace {

enum class Banner { Top, Adaptive, Neither };
enum class CoinBox { Either, Shown, Hidden };

struct Core {
    GameManager* manager = nullptr;
    UIHandler* hud = nullptr;
    TopBarHandler* topBar = nullptr;
    std::function<void()> sitThroughAd;  // steps until the ad has gone and the next loaded
};

struct Case {
    const char* name;
    std::vector<std::string> placements;  // the only placements enabled
    std::function<void(Core&)> act;       // after the first frame; null: the first frame alone
    bool interstitial;                    // the act (or the first frame) shows one
    Banner after;                         // the banner up once that ad has gone
    CoinBox coinBox;
};

class GameplayAdCallsTest : public adstest::AdsTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        coretest::ResetProcessState();
    }
    void TearDown() override {
        coretest::ResetProcessState();
        AdsTest::TearDown();
    }

    static std::string Document(const std::vector<std::string>& placements) {
        nlohmann::json doc = nlohmann::json::parse(adstest::ReadData("config.json"));
        doc["Banner"]["Networks"] = {0};
        doc["UnityAdUnits"] = nlohmann::json::array();
        doc["Events"] = nlohmann::json::array();
        for (const std::string& name : placements)
            doc["Events"].push_back({{"Name", name}, {"Enabled", true}, {"AdNetworks", {0}}});
        return doc.dump();
    }
    // The top bar from its template, then the level flow controller, a one-level catalogue and
    // the HUD with its panels; no frame run yet.
    Core BuildCore() {
        platform::World::BuildScope scope(world_);
        std::vector<std::string> errors;
        const auto bar =
            platform::TemplateAsset::LoadFile(platform::PackageRoot(), "TopBar", errors);
        EXPECT_TRUE(bar) << (errors.empty() ? "" : errors[0]);
        if (bar) bar->Build(world_, nullptr);
        Core core;
        core.manager = world_.CreateObject("GameManager")->AddComponent<GameManager>();
        auto* levels = world_.CreateObject("Levels")->AddComponent<LevelHandler>();
        levels->Levels.resize(1);
        levels->Levels[0].Reward = 100;
        levels->LevelOrder = {0};
        core.hud = world_.CreateObject("HUD")->AddComponent<UIHandler>();
        for (auto panel : {&UIHandler::CompletePanel, &UIHandler::FailPanel, &UIHandler::PausePanel,
                           &UIHandler::ObjectivePanel}) {
            platform::SceneObject* o = world_.CreateObject("Panel", &core.hud->GameObject());
            o->SetActive(false);
            core.hud->*panel = o;
        }
        return core;
    }
    bool AdShowing() { return platform::AdSimulators::ShowingAd() != nullptr; }
    bool AdaptiveUp() { return manager_->IsAdaptiveBannerShowing(); }
};

TEST_P(GameplayAdCallsTest, EachCallUsesItsPlacementAndBanner) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLoaded(Document(c.placements), adstest::QuickSettings(1)));
    Core core = BuildCore();
    core.topBar = TopBarHandler::Instance.Get();
    ASSERT_TRUE(core.topBar && core.topBar->CoinBox);
    core.sitThroughAd = [this] {
        world_.Step(adstest::kFrame);
        ASSERT_TRUE(AdShowing());
        ASSERT_TRUE(StepUntil([this] { return !AdShowing(); }, 600));
        ASSERT_TRUE(StepUntil([this] { return manager_->IsInterstitialAvailable(); }, 600));
    };
    world_.Step(adstest::kFrame);  // the first frame: every Start
    world_.Step(adstest::kFrame);  // an ad asked for opens a frame later

    if (c.act) {
        EXPECT_FALSE(AdShowing()) << "the game start showed an ad under another placement";
        ASSERT_TRUE(StepUntil([] { return AdHelper::isShowingTopBanner(); }, 600));
        c.act(core);
        world_.Step(adstest::kFrame);
    }
    EXPECT_EQ(AdShowing(), c.interstitial);
    ASSERT_TRUE(StepUntil([this] { return !AdShowing(); }, 600));
    if (c.after == Banner::Adaptive) {
        EXPECT_TRUE(StepUntil([this] { return AdaptiveUp(); }, 600));
    } else {
        if (c.after == Banner::Top) {
            EXPECT_TRUE(StepUntil([] { return AdHelper::isShowingTopBanner(); }, 600));
        }
        EXPECT_FALSE(AdaptiveUp());
    }
    if (c.coinBox != CoinBox::Either) {
        EXPECT_EQ(core.topBar->CoinBox->ActiveSelf(), c.coinBox == CoinBox::Shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, GameplayAdCallsTest,
    ::testing::Values(
        Case{"GameStart", {"GameStart"}, nullptr, true, Banner::Top, CoinBox::Hidden},
        Case{"LevelComplete",
             {"LevelComplete"},
             [](Core& c) { c.manager->LevelComplete(); },
             true,
             Banner::Adaptive,
             CoinBox::Shown},
        Case{"LevelFail",
             {"LevelFail"},
             [](Core& c) { c.manager->LevelFailed(); },
             true,
             Banner::Adaptive,
             CoinBox::Shown},
        Case{"Pause",
             {"Pause"},
             [](Core& c) { c.hud->Pause(); },
             true,
             Banner::Adaptive,
             CoinBox::Either},
        // Resume, past the pause's ad, brings the top banner back over the adaptive one.
        Case{"Resume",
             {"Pause"},
             [](Core& c) {
                 c.hud->Pause();
                 c.sitThroughAd();
                 c.hud->Resume();
             },
             false,
             Banner::Top,
             CoinBox::Either},
        // From the complete panel, once its ad has gone and the adaptive banner is up.
        Case{"Replay",
             {"LevelComplete", "Retry"},
             [](Core& c) {
                 c.manager->LevelComplete();
                 c.sitThroughAd();
                 c.hud->Replay();
             },
             true,
             Banner::Neither,
             CoinBox::Hidden},
        Case{"ObjectiveOk",
             {},
             [](Core& c) {
                 c.topBar->ToggleCoinBox(true);
                 c.hud->ObjectiveOkBtn();
             },
             false,
             Banner::Top,
             CoinBox::Hidden}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
