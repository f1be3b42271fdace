// Every screen of the game as a player meets it, on landscape phones from 4:3 to 21:9: the
// launch's overlays up (top bar, ads manager with the packaged configuration over the
// simulators), the banner each screen shows in play on screen, the coin box and a message
// shown. On every menu screen, HUD state and result panel each active control lies on the
// screen, clear of the banners and the coin box (and, in play, of the message strip), and a
// press at its centre reaches it.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "frontend/CharacterSelectHandler.h"
#include "frontend/LevelSelectHandler.h"
#include "frontend/MenuHandler.h"
#include "frontend/TopBarHandler.h"
#include "frontend/UserConsent.h"
#include "frontend/VehicleSelectHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/device/Device.h"
#include "platform/kits/DailyReward.h"
#include "platform/kits/HoldButton.h"
#include "platform/kits/TrackPad.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEvents.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "tests/frontend/MainMenuTestKit.h"
#include "tests/gameplay/HudStates.h"

namespace {

using platform::SceneObject;
using platform::UIArea;
using platform::UIEvents;
using platform::Vector2;

enum class Banner { Top, Adaptive };

// Banners fill at once; no full-screen ad is ever ready, so placements run their callbacks
// at once and nothing covers the screen.
nlohmann::json BannersOnly() {
    const nlohmann::json banner = {{"fillRate", 1}, {"loadSeconds", 0}};
    const nlohmann::json none = {{"fillRate", 0}, {"loadSeconds", 0}};
    return {{"admob",
             {{"initSeconds", 0},
              {"appOpen", none},
              {"interstitial", none},
              {"rewarded", none},
              {"rewardedInterstitial", none},
              {"banner", banner}}},
            {"unity",
             {{"initSeconds", 0}, {"interstitial", none}, {"rewarded", none}, {"banner", banner}}}};
}

constexpr float kSlack = 0.5f;

bool Overlap(const UIArea& a, const UIArea& b) {
    return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack &&
           a.y + a.height > b.y + kSlack && b.y + b.height > a.y + kSlack;
}

bool Inside(const UIArea& inner, const UIArea& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

bool IsWithin(const SceneObject* object, const SceneObject* root) {
    for (; object; object = object->Parent())
        if (object == root) return true;
    return false;
}

// A control a finger can use now: an interactable button or slider, a hold button or a
// swipe area, enabled on an active object.
bool TakesPresses(const SceneObject& o) {
    if (const auto* b = o.GetComponent<platform::Button>())
        if (b->IsActiveAndEnabled() && b->Interactable()) return true;
    if (const auto* s = o.GetComponent<platform::Slider>())
        if (s->IsActiveAndEnabled() && s->Interactable()) return true;
    if (const auto* h = o.GetComponent<platform::kits::HoldButton>())
        if (h->IsActiveAndEnabled()) return true;
    if (const auto* t = o.GetComponent<platform::kits::TrackPad>())
        if (t->IsActiveAndEnabled()) return true;
    return false;
}

void Controls(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (TakesPresses(o)) out.push_back(&o);
    for (size_t i = 0; i < o.ChildCount(); ++i) Controls(*o.Child(i), out);
}

UIArea Area(const SceneObject& o) {
    UIArea area;
    EXPECT_TRUE(UIEvents::ScreenArea(o, area)) << o.Path();
    return area;
}

std::string Describe(const UIArea& a) {
    return std::to_string(int(a.x)) + "," + std::to_string(int(a.y)) + " " +
           std::to_string(int(a.width)) + "x" + std::to_string(int(a.height));
}

const char* const kCoinBox = "TopBar/CoinBox";
const char* const kLongMessage = "CONGRATULATIONS! YOU HAVE RECEIVED 100 COINS.";

class ScreenLayoutTest : public ::testing::TestWithParam<Vector2> {
protected:
    void SetUp() override {
        screen_ = GetParam();
        platform::Device::ScreenSize(int(screen_.x), int(screen_.y));
        platform::InstallPhysics(m_.world);
        platform::InstallAdSimulators(m_.world, BannersOnly());
    }
    // The simulators' banners outlive the world: leave no overlay in front of later tests.
    void TearDown() override { UIEvents::Interceptor(nullptr); }

    // The first scene with its overlays; the consent question stays up unless answered before.
    void Launch(bool answered) {
        if (answered) platform::Preferences().SetInt(PrefsConstants::UserConsent, 1);
        m_.Load("Consent");
        m_.Frames(1);
        ASSERT_TRUE(m_.Until(
            [] {
                auto* ads = Halvo::AdPlugin::Manager::HalvoAdsHandler::Instance.Get();
                return ads && ads->IsDownloaded();
            },
            2'000'000));
        if (answered) ArriveAt("MainMenu");
    }
    void ArriveAt(const char* scene) {
        ASSERT_TRUE(m_.Until([&] { return m_.world.ActiveSceneName() == scene; }));
        m_.Frames(2);
    }
    void Load(const char* scene) {
        m_.Load(scene);
        m_.Frames(2);
    }

    bool BannerUp(Banner kind) const {
        auto* ads = Halvo::AdPlugin::Manager::HalvoAdsHandler::Instance.Get();
        const bool wanted = kind == Banner::Top ? AdHelper::isShowingTopBanner()
                                                : ads && ads->IsAdaptiveBannerShowing();
        return wanted && platform::AdSimulators::VisibleBannerCount() == 1;
    }

    // The screen as it stands, with `kind` of banner up (the top one asked for as the menus
    // and the level do; the adaptive one already asked for by the game), the coin box and a
    // message shown: every control under `roots` is on the screen, clear of the banner and
    // the coin box (and in play of the message strip), and reached by a press at its centre.
    void Check(const std::string& name, Banner kind, const std::vector<std::string>& roots,
               bool inPlay = false) {
        SCOPED_TRACE(name);
        if (kind == Banner::Top) AdHelper::ShowTopBanner();
        ASSERT_TRUE(m_.Until([&] { return BannerUp(kind); }, 600))
            << "no banner: top " << AdHelper::isShowingTopBanner() << " adaptive "
            << Halvo::AdPlugin::Manager::HalvoAdsHandler::Instance->IsAdaptiveBannerShowing()
            << " visible " << platform::AdSimulators::VisibleBannerCount();
        TopBarHandler* topBar = TopBarHandler::Instance.Get();
        ASSERT_NE(topBar, nullptr);
        topBar->ToggleCoinBox(true);
        topBar->ShowMessage(kLongMessage);

        const UIArea whole{0, 0, screen_.x, screen_.y};
        std::vector<UIArea> banners;
        for (const platform::BannerState& b : platform::AdSimulators::Banners())
            if (b.visible) banners.push_back(platform::AdOverlay::BannerArea(b, screen_));
        const SceneObject* coinBox = topBar->CoinBox.Get();
        SceneObject* message = topBar->MessagePanel.Get();
        const UIArea coinArea = Area(*coinBox);
        const UIArea messageArea = Area(*message);
        // A backdrop is up before its banner has loaded: what lies under it takes the press.
        for (const SceneObject* backdrop : {topBar->TopBannerBG.Get(), topBar->AdaptiveBG.Get()}) {
            if (!backdrop || !backdrop->ActiveInHierarchy()) continue;
            EXPECT_NE(UIEvents::HitTest(m_.world, Area(*backdrop).Center(), screen_), backdrop)
                << backdrop->Name() << " takes presses";
        }
        for (const UIArea& banner : banners) {
            EXPECT_FALSE(Overlap(coinArea, banner)) << "coin box " << Describe(coinArea);
            EXPECT_FALSE(Overlap(messageArea, banner)) << "message " << Describe(messageArea);
        }

        for (const std::string& root : roots) {
            SceneObject* top = m_.Find(root);
            ASSERT_NE(top, nullptr) << root;
            ASSERT_TRUE(top->ActiveInHierarchy()) << root;
            std::vector<SceneObject*> controls;
            Controls(*top, controls);
            EXPECT_FALSE(controls.empty()) << root;
            for (SceneObject* control : controls) {
                const std::string path = control->Path();
                const UIArea area = Area(*control);
                EXPECT_TRUE(Inside(area, whole)) << path << " off the screen: " << Describe(area);
                EXPECT_EQ(UIEvents::CoverAt(area.Center(), control), "") << path;
                // A swipe area or a tap-anywhere cover may lie under other things; a button
                // lies clear of them.
                if (control->GetComponent<platform::kits::TrackPad>() || Inside(whole, area))
                    continue;
                for (const UIArea& banner : banners) {
                    EXPECT_FALSE(Overlap(area, banner)) << path << " under the banner";
                }
                if (!IsWithin(control, coinBox)) {
                    EXPECT_FALSE(Overlap(area, coinArea)) << path << " under the coin box";
                }
                if (inPlay) {
                    EXPECT_FALSE(Overlap(area, messageArea)) << path << " under the message";
                }
            }
        }
        message->SetActive(false);
    }
    // A label or picture that must be seen lies on the screen, shown, clear of the banners up
    // and of every button and slider under `controlRoots` (swipe areas and full-screen covers
    // aside) and of the coin box.
    void ExpectInView(const std::string& path, const std::vector<std::string>& controlRoots = {}) {
        SceneObject* label = m_.Find(path);
        ASSERT_NE(label, nullptr) << path;
        EXPECT_TRUE(label->ActiveInHierarchy()) << path;
        const UIArea area = Area(*label);
        const UIArea whole{0, 0, screen_.x, screen_.y};
        EXPECT_TRUE(Inside(area, whole)) << path;
        for (const platform::BannerState& b : platform::AdSimulators::Banners()) {
            if (!b.visible) continue;
            EXPECT_FALSE(Overlap(area, platform::AdOverlay::BannerArea(b, screen_)))
                << path << " under the banner: " << Describe(area);
        }
        if (TopBarHandler* topBar = TopBarHandler::Instance.Get(); topBar && topBar->CoinBox) {
            if (topBar->CoinBox->ActiveInHierarchy()) {
                EXPECT_FALSE(Overlap(area, Area(*topBar->CoinBox)))
                    << path << " under the coin box";
            }
        }
        for (const std::string& root : controlRoots) {
            std::vector<SceneObject*> controls;
            Controls(*m_.Find(root), controls);
            for (SceneObject* control : controls) {
                const UIArea c = Area(*control);
                if (control->GetComponent<platform::kits::TrackPad>() || Inside(whole, c)) continue;
                EXPECT_FALSE(Overlap(area, c)) << path << " " << Describe(area) << " overlaps "
                                               << control->Path() << " " << Describe(c);
            }
        }
    }

    Vector2 screen_;
    menutest::MenuWorld m_;
};

TEST_P(ScreenLayoutTest, MenuScreens) {
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    Check("consent question", Banner::Top, {"Canvas/PrivacyPanel"});
    // Moving on through the handlers: the presses themselves are what Check looks at.
    m_.Find("UserConsent")->GetComponent<UserConsent>()->AgreePolicy(true);
    ASSERT_NO_FATAL_FAILURE(ArriveAt("MainMenu"));

    // Day 1 is due on a first launch: the calendar opens by itself.
    ASSERT_TRUE(m_.Until([&] { return m_.Shown("DailyReward/Panel"); }));
    Check("daily reward", Banner::Top, {"DailyReward/Panel", kCoinBox});
    m_.Find("DailyReward")->GetComponent<platform::kits::DailyReward>()->HidePanel();
    // The cross-promotion icon shows once its list and icons are in, as they arrive.
    ASSERT_TRUE(m_.Until([&] { return m_.Shown("CrossPromotion/IconHolder"); }, 2'000'000));
    Check("main menu", Banner::Top, {"Canvas", kCoinBox, "CrossPromotion/IconHolder"});
    ExpectInView("Canvas/Title", {"Canvas", "CrossPromotion/IconHolder"});

    MenuHandler* menu = MenuHandler::Instance.Get();
    ASSERT_NE(menu, nullptr);
    menu->SettingClick();
    Check("settings", Banner::Top, {"Panels/SettingPanel", kCoinBox});
    menu->SettingBack();
    menu->ExitBtnClick();
    Check("exit question", Banner::Top, {"Panels/ExitPanel", kCoinBox});
    menu->ExitNoBtnClick();
    m_.TapBack();
    m_.Frames(1);
    Check("exit dialog", Banner::Top, {"ExitDialog/Dialog"});
    m_.Find("ExitDialog/Dialog")->SetActive(false);

    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    topBar->ShowWatchAdPanel();
    Check("free coins question", Banner::Top, {"TopBar/WatchAdPanel"});
    topBar->ClosePanel();
    topBar->ShowPrivacyPanel();
    Check("privacy", Banner::Top, {"TopBar/PrivacyPanel"});
    topBar->AgreePolicy(true);

    Load("LevelSelection");
    Check("levels, the first open", Banner::Top, {"Canvas", kCoinBox});
    StaticVariables::UnlockedLevels(PrefsConstants::TotalLevels);
    LevelSelectHandler::Instance->LevelSelection();
    Check("levels, all open", Banner::Top, {"Canvas", kCoinBox});

    Load("CharacterSelection");
    Check("a farmer of one's own", Banner::Top, {"Canvas", kCoinBox});
    ExpectInView("Canvas/NameText", {"Canvas"});
    CharacterSelectHandler::Instance->NextBtnClick();
    Check("a farmer for sale", Banner::Top, {"Canvas", kCoinBox});
    ExpectInView("Canvas/NameText", {"Canvas"});

    Load("VehicleSelection");
    Check("a tractor of one's own", Banner::Top, {"Canvas", kCoinBox});
    ExpectInView("Canvas/NameText", {"Canvas"});
    VehicleSelectHandler::Instance->NextBtnClick();
    Check("a tractor for sale", Banner::Top, {"Canvas", kCoinBox});
    ExpectInView("Canvas/NameText", {"Canvas"});
}

TEST_P(ScreenLayoutTest, GameplayScreens) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    StaticVariables::CurrentLevel(0);
    Load("Gameplay");
    // Past the game-start fade: the level has started and the HUD is up.
    m_.Frames(90);
    SceneObject* hud = m_.Find("HUD");
    ASSERT_NE(hud, nullptr);
    UIHandler* ui = UIHandler::Instance.Get();
    GameManager* game = GameManager::Instance.Get();
    ASSERT_TRUE(ui && game);

    for (const hudtest::HudState& state : hudtest::States()) {
        const std::string cover = state.cover ? state.cover : "";
        if (cover == "TaskFade" || cover == "GameStartFade") continue;  // nothing to press
        if (cover == "FailPanel") {
            // A level ends in one result: the failure is seen in a level of its own.
            Load("Gameplay");
            m_.Frames(90);
            hud = m_.Find("HUD");
            ui = UIHandler::Instance.Get();
            game = GameManager::Instance.Get();
            ASSERT_TRUE(hud && ui && game);
        }
        ASSERT_TRUE(hudtest::Show(*hud, state)) << state.name;
        // The panels that come with the adaptive banner, opened as the game opens them.
        Banner kind = Banner::Adaptive;
        if (cover == "PausePanel")
            ui->Pause();
        else if (cover == "CompletePanel")
            game->LevelComplete();
        else if (cover == "FailPanel")
            game->LevelFailed();
        else
            kind = Banner::Top;
        if (cover.empty())
            Check(state.name, kind, {"HUD", kCoinBox}, true);
        else
            Check(state.name, kind, {"HUD/" + cover, kCoinBox}, true);
        if (cover == "CompletePanel")
            for (const char* line : {"Level", "Reward", "Total"})
                ExpectInView(std::string("HUD/CompletePanel/") + line, {"HUD/CompletePanel"});
        if (cover == "FailPanel") ExpectInView("HUD/FailPanel/Reason", {"HUD/FailPanel"});
        if (kind != Banner::Adaptive) continue;
        ui->Resume();
        // Hiding a banner still loading does not stop it: let the top one come up first.
        ASSERT_TRUE(m_.Until([&] { return BannerUp(Banner::Top); }, 600));
    }

    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    hudtest::Show(*hud, hudtest::States()[0]);
    topBar->ShowAdCountDown(0, Halvo::AdPlugin::Models::AdEvent::Gameplay);
    ASSERT_TRUE(m_.Until([&] { return topBar->TapContinuePanel->ActiveSelf(); }));
    Check("tap to go on after the gameplay ad", Banner::Top, {"TopBar/TapContinuePanel"});
    topBar->ContinueGame();
}

// 4:3, 16:9, 19.5:9 and 21:9, on phones 720 and 1080 pixels tall.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         ::testing::Values(Vector2{960, 720}, Vector2{1920, 1080},
                                           Vector2{2340, 1080}, Vector2{1680, 720}),
                         [](const ::testing::TestParamInfo<Vector2>& info) {
                             return std::to_string(int(info.param.x)) + "x" +
                                    std::to_string(int(info.param.y));
                         });

}  // namespace
