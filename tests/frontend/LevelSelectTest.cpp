// The packaged level screen played through its buttons: the three card states for 1, 4 and
// 12 open levels, the rewarded-ad unlock through the top bar, next with its report and
// placement ad, and the back steps (the character screen comes back to level 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "frontend/CharacterSelectHandler.h"
#include "frontend/ExitDialog.h"
#include "frontend/LevelSelectHandler.h"
#include "frontend/TopBarHandler.h"
#include "frontend/VehicleSelectHandler.h"
#include "platform/core/Paths.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"
#include "tests/plugins/ads/AdsTestKit.h"

using platform::SceneObject;

namespace {

// The packaged scenes, with the menu and the gameplay scene standing in as empty ones.
class Scenes : public platform::SceneSource {
public:
    bool Build(platform::World& world, std::string_view name,
               std::vector<std::string>& errors) override {
        if (name == "MainMenu" || name == "Gameplay") {
            world.CreateObject(std::string(name));
            return true;
        }
        return library.Build(world, name, errors);
    }
    std::span<const std::string> BuildOrder() const override { return library.BuildOrder(); }

    platform::SceneLibrary library{platform::PackageRoot()};
};

// The sound player and the top bar as the consent scene leaves them: copies of their packaged
// templates that outlive scene loads (the selection scenes hold neither).
void AddPersistentOverlays(platform::World& world) {
    for (const char* name : {"SoundPlayer", "TopBar"}) {
        std::vector<std::string> errors;
        const auto overlay =
            platform::TemplateAsset::LoadFile(platform::PackageRoot(), name, errors);
        // A fatal assertion leaves just this function, not the test that called it, so the caller
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(overlay) << name << ": " << (errors.empty() ? "" : errors[0]);
        overlay->Build(world, nullptr);
    }
}

// Reads the whole file as one string. A file that can't be opened gives an empty string and no
// failure at this point.
std::string SelectionAds() {
    std::ifstream in(std::string(TILLBROOK_TEST_DATA) + "/frontend/selection/ads.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelSelectTest : public adstest::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The handlers' `Instance` handles and the UI event state are shared by the whole process,
        // so they are cleared before the world gets its scenes; otherwise a test could meet what
        // the one before it left.
        coretest::ResetProcessState();
        LevelSelectHandler::Instance.Reset();
        CharacterSelectHandler::Instance.Reset();
        VehicleSelectHandler::Instance.Reset();
        platform::UIEvents::Reset();
        platform::InstallInput(world_);
        platform::InstallAnalyticsSdk(world_);
        // The world gets the address of `scenes_` and builds from it at later loads, so the source
        // has to be a member of the fixture and not a local of SetUp.
        world_.SetSceneSource(&scenes_);
    }
    void TearDown() override {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
        AdsTest::TearDown();
    }

    // The ads manager and analytics ready, then the level screen's first frame with
    // `unlocked` levels open. A rewarded ad ends as `rewarded` says.
    void Open(int unlocked, const char* rewarded = "complete") {
        // One outcome gets 1 and the other two 0, which leaves no chance in the result: for "fail"
        // the settings are complete 0, skip 0, fail 1. A word outside these three would leave all
        // of them at 0.
        nlohmann::json settings = adstest::QuickSettings(1);
        for (const char* outcome : {"complete", "skip", "fail"})
            settings["admob"]["rewarded"][outcome] = std::string(outcome) == rewarded ? 1 : 0;
        StartLoaded(SelectionAds(), settings);
        world_.CreateObject("HalvoAnalytics")
            ->AddComponent<Halvo::AnalyticPlugin::HalvoAnalytics>();
        // Analytics gets ready over several frames. Waiting here means the report sent by next is
        // not lost to a service that is still starting.
        ASSERT_TRUE(StepUntil([] {
            auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
            return analytics && analytics->Initialized();
        }));
        ASSERT_NO_FATAL_FAILURE(AddPersistentOverlays(world_));
        // Has to be set before the load, since the screen lays out its cards from this number when
        // it opens. A later change needs a reload or a call to LevelSelection() to reach the
        // cards.
        StaticVariables::UnlockedLevels(unlocked);
        ASSERT_TRUE(world_.LoadSceneNow("LevelSelection"));
        world_.Step(adstest::kFrame);
        // Belongs to the scene just loaded. A test that loads the level screen again must fetch it
        // again before using the card helpers.
        screen_ = LevelSelectHandler::Instance.Get();
        ASSERT_NE(screen_, nullptr);
    }
    // False when no object is found at the path as well as when the press fails, so callers assert
    // on the result before they check its effects.
    bool Click(const std::string& path) {
        SceneObject* o = world_.Find(path);
        return o && presses::Click(*o);
    }
    // An empty handle counts as not shown, and so does an object that is active itself under a
    // hidden parent.
    static bool Shows(const platform::Handle<SceneObject>& o) {
        return o && o->ActiveInHierarchy();
    }
    // Card number (1-based) whose glow shows, 0 for none, -1 for more than one.
    int Glowing() const {
        // With glows on cards 5 and 7, `found` goes 0, 5, -1; a further glow finds it nonzero and
        // leaves it at -1. Card numbers start at 1 so that 0 is free to mean none.
        int found = 0;
        for (size_t i = 0; i < screen_->Levels.size(); ++i)
            if (Shows(screen_->Levels[i].Glow)) found = found ? -1 : static_cast<int>(i) + 1;
        return found;
    }

    Scenes scenes_;
    coretest::ScopedDataFolder data_;
    LevelSelectHandler* screen_ = nullptr;
};

}  // namespace

TEST_F(LevelSelectTest, FirstFrameOpensTheMenuState) {
    // Locked beforehand, so the free cursor checked below must be the opening screen's doing.
    platform::Device::CursorLocked(true);
    Open(1);
    EXPECT_FLOAT_EQ(world_.Clock().timeScale, 1.0f);
    EXPECT_FALSE(platform::Device::CursorLocked());
    ASSERT_TRUE(TopBarHandler::Instance);
    EXPECT_TRUE(TopBarHandler::Instance->CoinBox->ActiveSelf());
    ASSERT_TRUE(SoundHandler::Instance);
    const platform::AudioSource& music = *SoundHandler::Instance->MainSource;
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Clip(), SoundHandler::Instance->MainMusic);
    // The banner is not expected on the first frame; it gets half a second of frames to come up.
    StepSeconds(0.5);
    EXPECT_TRUE(AdHelper::isShowingTopBanner());
}

// The three selection screens share the rule: the menu track goes on playing across them and
// starts only when another track is loaded or nothing plays.
TEST_F(LevelSelectTest, TheMenuMusicStartsUnlessItIsAlreadyPlaying) {
    Open(1);
    using Halvo::Tillbrook::Core::Music;
    // Both references are used across all the loads below, which works because the sound player is
    // not part of the scenes being replaced.
    SoundHandler& sound = *SoundHandler::Instance;
    platform::AudioSource& music = *sound.MainSource;
    struct Case {
        const char* playing;  // what the music source does when the screen opens
        bool restarts;
    };
    // The order matters: "menu" sets nothing up and relies on the menu track left playing by Open
    // or by the previous case. Each scene's last case restarts that track, so the next scene's
    // "menu" case finds it playing.
    const Case cases[] = {{"menu", false}, {"gameplay", true}, {"stopped", true}};
    for (const char* scene : {"LevelSelection", "CharacterSelection", "VehicleSelection"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + " " + c.playing);
            const std::string playing = c.playing;
            if (playing == "gameplay") sound.PlayMusic(Music::Gameplay);
            if (playing == "stopped") music.Stop();
            // The count runs on over the whole test, so each case compares it before and after its
            // own load.
            const int plays = gameplaytest::Plays(music, "main_music");
            ASSERT_TRUE(world_.LoadSceneNow(scene));
            world_.Step(adstest::kFrame);
            EXPECT_EQ(gameplaytest::Plays(music, "main_music") - plays, c.restarts ? 1 : 0);
            EXPECT_EQ(music.Clip(), sound.MainMusic);
            EXPECT_TRUE(music.IsPlaying());
        }
    }
}

TEST_F(LevelSelectTest, CardsShowOpenFirstClosedAndFurtherClosedStates) {
    for (const int unlocked : {1, 4, 12}) {
        SCOPED_TRACE(unlocked);
        // Only the first round goes through Open, which also creates the ads manager, analytics
        // and the overlays. Later rounds reload just the scene, so there is still one of each.
        if (unlocked == 1) {
            Open(unlocked);
        } else {
            StaticVariables::UnlockedLevels(unlocked);
            ASSERT_TRUE(world_.LoadSceneNow("LevelSelection"));
            world_.Step(adstest::kFrame);
            screen_ = LevelSelectHandler::Instance.Get();
        }
        ASSERT_EQ(screen_->Levels.size(), 12u);
        // With 4 open, cards 0 to 3 answer, card 4 shows the ad button in place of its text, and
        // cards 5 to 11 show the lock. With 12 open no index equals `unlocked`, so neither an ad
        // button nor a lock shows.
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const Level& card = screen_->Levels[static_cast<size_t>(i)];
            const std::string path = "Canvas/LevelsPanel/Level" + std::to_string(i + 1);
            SceneObject* cardObject = world_.Find(path);
            ASSERT_NE(cardObject, nullptr);
            // Ties the array to the scene: entry `i` must be wired to the object named Level `i +
            // 1`, or a press would select another level than the one it shows.
            EXPECT_EQ(card.LevelBtn.Get(), cardObject->GetComponent<platform::Button>());
            EXPECT_EQ(card.LevelBtn->Interactable(), i < unlocked);
            EXPECT_EQ(card.LevelNum->GetText(), "LEVEL " + std::to_string(i + 1));
            EXPECT_EQ(card.LevelText->GetText(), card.LevelDescription);
            EXPECT_FALSE(card.LevelDescription.empty());
            EXPECT_EQ(card.LevelText->GameObject().ActiveSelf(), i != unlocked);
            EXPECT_EQ(Shows(card.Lock), i > unlocked);
            EXPECT_EQ(Shows(card.WatchAdBtn), i == unlocked);
            // The lookup by path passes over hidden objects, so a null here means the button is
            // hidden, not that the card lacks one.
            EXPECT_EQ(world_.Find(path + "/WatchAdBtn") != nullptr, i == unlocked);
        }
        // The same card counted two ways: Glowing() starts at 1, SelectedLevel() at 0.
        EXPECT_EQ(Glowing(), 1);
        EXPECT_EQ(screen_->SelectedLevel(), 0);
        EXPECT_TRUE(Shows(screen_->NextBtn));
    }
    // A closed card's button does not answer; an open one moves the highlight.
    ASSERT_TRUE(Click("Canvas/LevelsPanel/Level12"));
    EXPECT_EQ(Glowing(), 12);
    StaticVariables::UnlockedLevels(3);
    // Applies the new count and takes the highlight from card 12 back to card 1. Level5 has index
    // 4, and 4 < 3 is false, so the press below must leave it there.
    screen_->LevelSelection();
    ASSERT_TRUE(Click("Canvas/LevelsPanel/Level5"));
    EXPECT_EQ(Glowing(), 1);
}

// The parameter is the rewarded ad's outcome, in the words Open takes.
class LevelSelectAdUnlockTest : public LevelSelectTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelSelectAdUnlockTest, WatchingTheAdAtFourOpensLevelFiveOnlyWhenWatched) {
    const bool watched = std::string(GetParam()) == "complete";
    Open(4, GetParam());
    // With four levels open the ad button sits on index 4, which is Level5. The question and its
    // yes button belong to the top bar, not to the level screen.
    ASSERT_TRUE(Click("Canvas/LevelsPanel/Level5/WatchAdBtn"));
    TopBarHandler& bar = *TopBarHandler::Instance;
    ASSERT_TRUE(bar.WatchAdPanel->ActiveSelf());
    EXPECT_EQ(bar.WatchAdDescription->GetText(), "DO YOU WAN TO WATCH AD TO UNLOCK LEVEL?");
    ASSERT_TRUE(Click("TopBar/WatchAdPanel/Dialog/YesBtn"));
    if (watched) {
        ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
        EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::Rewarded);
        StepSeconds(1.5);  // the ad closes after 1 s
    } else {
        // An ad that fails to show: the top bar says so, nothing opens.
        ASSERT_TRUE(StepUntil([&] { return bar.MessagePanel->ActiveSelf(); }, 60));
        // Frames after the message give a late unlock time to show before the count is read.
        StepSeconds(1.5);
    }

    EXPECT_EQ(StaticVariables::UnlockedLevels(), watched ? 5 : 4);
    // The cards are checked against the stored count: after a watched ad it is 5, so indices 0 to
    // 4 answer and the ad button has moved on to index 5.
    const int open = StaticVariables::UnlockedLevels();
    for (int i = 0; i < 12; ++i) {
        const Level& card = screen_->Levels[static_cast<size_t>(i)];
        EXPECT_EQ(card.LevelBtn->Interactable(), i < open) << i;
        EXPECT_EQ(Shows(card.WatchAdBtn), i == open) << i;
    }
    EXPECT_EQ(Glowing(), watched ? 5 : 1);
    EXPECT_EQ(screen_->SelectedLevel(), watched ? 4 : 0);
}

// The parameter doubles as the test's name, so each value has to be unique and made of characters
// googletest accepts in a name.
INSTANTIATE_TEST_SUITE_P(LevelSelect, LevelSelectAdUnlockTest,
                         ::testing::Values("complete", "fail"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(LevelSelectTest, NextStoresTheLevelReportsItAndTheBackStepsReturn) {
    Open(12);
    // Starts from another value, so the 6 below can only come from next. Level7 is stored by
    // index, 6, but reported by its card number, 7.
    StaticVariables::CurrentLevel(0);
    ASSERT_TRUE(Click("Canvas/LevelsPanel/Level7"));
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    EXPECT_EQ(StaticVariables::CurrentLevel(), 6);
    const std::vector<std::string> log = coretest::AnalyticsLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "LevelSelect_7");
    // Next stores and reports at the press itself; the scene changes in the following frame.
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "CharacterSelection");
    ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
    EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::Interstitial);
    // Lets the ad run out, so that it no longer stands over the character screen when back is
    // pressed.
    StepSeconds(1.5);

    // Back from the character screen: level 1 is selected again, whatever was chosen.
    ASSERT_TRUE(Click("Canvas/BackBtn"));
    world_.Step(adstest::kFrame);
    ASSERT_EQ(world_.ActiveSceneName(), "LevelSelection");
    // The step before carried out the load; this one is the new screen's first frame, which sets
    // up the selection. The old `screen_` went with its scene.
    world_.Step(adstest::kFrame);
    screen_ = LevelSelectHandler::Instance.Get();
    ASSERT_NE(screen_, nullptr);
    EXPECT_EQ(Glowing(), 1);
    EXPECT_EQ(screen_->SelectedLevel(), 0);
    EXPECT_EQ(StaticVariables::CurrentLevel(), 6);  // only next writes it

    ASSERT_TRUE(Click("Canvas/BackBtn"));
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "MainMenu");
    EXPECT_EQ(StaticVariables::CurrentLevel(), 6);
}

// Every button the chain and the player press sits where a finger on a 1920 x 1080 screen
// finds it, above everything else (the top bar included) once its screen has opened.
TEST_F(LevelSelectTest, EveryButtonIsWhereAFingerFindsIt) {
    struct Screen {
        const char* scene;
        std::vector<std::string> buttons;
    };
    // Card 2 is the one with a visible ad button because the test opens with one level unlocked.
    std::vector<std::string> levels = {"Canvas/NextBtn", "Canvas/BackBtn",
                                       "Canvas/LevelsPanel/Level2/WatchAdBtn"};
    for (int n = 1; n <= 12; ++n) levels.push_back("Canvas/LevelsPanel/Level" + std::to_string(n));
    const std::vector<std::string> browse = {"Canvas/NextBtn", "Canvas/PreviousBtn",
                                             "Canvas/SelectBtn", "Canvas/BackBtn"};
    const std::vector<std::string> closed = {"Canvas/BuyBtn", "Canvas/WatchAdBtn"};
    const Screen screens[] = {
        {"LevelSelection", levels}, {"CharacterSelection", browse}, {"VehicleSelection", browse}};
    Open(1);
    const platform::Vector2 screenSize{1920, 1080};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.scene);
        ASSERT_TRUE(world_.LoadSceneNow(s.scene));
        world_.Step(adstest::kFrame);
        std::vector<std::string> paths = s.buttons;
        if (std::string(s.scene) != "LevelSelection") {
            // The middle tractor or farmer: closed (buy, watch ads) with both browse buttons.
            ASSERT_TRUE(Click("Canvas/NextBtn"));
            for (const std::string& path : closed) {
                SceneObject* o = world_.Find(path);
                ASSERT_NE(o, nullptr) << path;
                EXPECT_TRUE(o->ActiveInHierarchy()) << path;
            }
            // A closed item offers buy and watch ads in place of select. The erase needs the path
            // to be in the list, as it is in `browse`.
            paths.erase(std::find(paths.begin(), paths.end(), "Canvas/SelectBtn"));
            paths.insert(paths.end(), closed.begin(), closed.end());
        }
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            SceneObject* o = world_.Find(path);
            ASSERT_NE(o, nullptr);
            const auto* rect = o->GetComponent<platform::UIRect>();
            ASSERT_NE(rect, nullptr);
            const platform::UIArea area = rect->ScreenArea(screenSize);
            // A card's middle carries its watch-ad button: aim at its caption instead.
            platform::Vector2 point = area.Center();
            // Card paths match through "/LevelsPanel", and so does the ad button's, hence the
            // second condition. The point stays inside the card: with y 100 and height 200 it
            // moves from 200 to 270, within 100 to 300.
            if (path.find("/Level") != std::string::npos &&
                path.find("WatchAd") == std::string::npos)
                point.y += area.height * 0.35f;
            EXPECT_GT(area.x, 0);
            EXPECT_LT(area.x + area.width, screenSize.x);
            SceneObject* hit = platform::UIEvents::HitTest(world_, point, screenSize);
            ASSERT_NE(hit, nullptr);
            while (hit && hit != o && !hit->GetComponent<platform::Button>()) hit = hit->Parent();
            // The topmost hit may be a child such as a caption, so the loop climbs to the nearest
            // button. Another button lying on top ends the climb at itself, and a cover without a
            // button ends it at null; both fail here.
            EXPECT_EQ(hit, o);
        }
    }
}

// Every selection screen holds the exit question the back key brings up.
TEST_F(LevelSelectTest, TheBackKeyAsksToQuitOnEveryScreen) {
    Open(1);
    for (const char* scene : {"LevelSelection", "CharacterSelection", "VehicleSelection"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(world_.LoadSceneNow(scene));
        world_.Step(adstest::kFrame);
        // Looked up anew for each scene, as every load brings its own dialog. That is also why the
        // open one can be left as it is at the end of a round.
        ExitDialog* exit = world_.FindObjectOfType<ExitDialog>();
        ASSERT_NE(exit, nullptr);
        ASSERT_TRUE(exit->Dialog);
        EXPECT_FALSE(exit->Dialog->ActiveInHierarchy());
        platform::Input::Source()->TapKey(platform::KeyCode::Escape);
        world_.Step(adstest::kFrame);
        EXPECT_TRUE(exit->Dialog->ActiveInHierarchy());
    }
}
