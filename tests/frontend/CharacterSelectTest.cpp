// The packaged character screen played through its buttons and sliders: the first visit,
// browsing that wraps around, buying with exactly the price and one coin short, rewarded ads
// towards a count of 3, dressing and swiping, confirming character 5, and the back steps.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "frontend/CharacterSelectHandler.h"
#include "frontend/FarmerLook.h"
#include "frontend/LevelSelectHandler.h"
#include "frontend/TopBarHandler.h"
#include "frontend/Turntable.h"
#include "frontend/VehicleSelectHandler.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/UIEvents.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"
#include "tests/plugins/ads/AdsTestKit.h"

using platform::SceneObject;

namespace {

// The packaged scenes, with the gameplay scene standing in as an empty one.
class Scenes : public platform::SceneSource {
public:
    // "Gameplay" is answered with one object of that name, so a load of it succeeds without the
    // real scene's contents. Every other name goes to the packaged library.
    bool Build(platform::World& world, std::string_view name,
               std::vector<std::string>& errors) override {
        if (name == "Gameplay") {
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
        // A fatal check in a helper leaves only the helper, so Open wraps this call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The first error is read only when there is one.
        ASSERT_TRUE(overlay) << name << ": " << (errors.empty() ? "" : errors[0]);
        overlay->Build(world, nullptr);
    }
}

std::string SelectionAds() {
    std::ifstream in(std::string(TILLBROOK_TEST_DATA) + "/frontend/selection/ads.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tests follow one path: SetUp clears what is shared, Open brings up ads, analytics and overlays
// and ends in Reopen, which loads the screen and fills screen_. The checks then read the handlers,
// while clicks go through object paths in the scene.
class CharacterSelectTest : public adstest::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        coretest::ResetProcessState();
        // The handlers' static instances outlive a test's world. They are cleared so that Reopen's
        // null check speaks for the screen just loaded.
        LevelSelectHandler::Instance.Reset();
        CharacterSelectHandler::Instance.Reset();
        VehicleSelectHandler::Instance.Reset();
        platform::UIEvents::Reset();
        platform::InstallInput(world_);
        platform::InstallAnalyticsSdk(world_);
        world_.SetSceneSource(&scenes_);
    }
    void TearDown() override {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
        AdsTest::TearDown();
    }

    // The ads manager and analytics ready, then the character screen's first frame. A
    // rewarded ad ends as `rewarded` says.
    void Open(const char* rewarded = "complete") {
        nlohmann::json settings = adstest::QuickSettings(1);
        // The named outcome gets 1 and the other two 0, which leaves the ad a single way to end:
        // "fail" gives complete 0, skip 0, fail 1.
        for (const char* outcome : {"complete", "skip", "fail"})
            settings["admob"]["rewarded"][outcome] = std::string(outcome) == rewarded ? 1 : 0;
        StartLoaded(SelectionAds(), settings);
        world_.CreateObject("HalvoAnalytics")
            ->AddComponent<Halvo::AnalyticPlugin::HalvoAnalytics>();
        // Initialising may take some frames, and a test reads the analytics log, so the screen is
        // opened only once it is done.
        ASSERT_TRUE(StepUntil([] {
            auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
            return analytics && analytics->Initialized();
        }));
        ASSERT_NO_FATAL_FAILURE(AddPersistentOverlays(world_));
        Reopen();
    }
    void Reopen() {
        ASSERT_TRUE(world_.LoadSceneNow("CharacterSelection"));
        world_.Step(adstest::kFrame);
        // Loading replaces the screen object, so a pointer kept from before is stale and has to be
        // read again after each load.
        screen_ = CharacterSelectHandler::Instance.Get();
        ASSERT_NE(screen_, nullptr);
    }
    // False both for a path that finds nothing and for a click that is not taken, so ASSERT_TRUE
    // around it covers a missing button too.
    bool Click(const std::string& path) {
        SceneObject* o = world_.Find(path);
        return o && presses::Click(*o);
    }
    static bool Shows(const platform::Handle<SceneObject>& o) {
        return o && o->ActiveInHierarchy();
    }
    // Index of the character the stage shows, -1 when no model or several show or the shown
    // one wears another character's body. One model may serve all, dressed by FarmerLook.
    int ShownModel() const {
        const SceneObject* shown = nullptr;
        // First pass: find the one visible model. Characters may share it, so meeting the same
        // object again is fine, and a second, different one gives -1.
        for (const Character& character : screen_->Characters)
            if (Shows(character.Model)) {
                if (shown && shown != character.Model.Get()) return -1;
                shown = character.Model.Get();
            }
        if (!shown) return -1;
        const auto* look = shown->GetComponent<FarmerLook>();
        const auto* body = shown->GetComponent<platform::MeshFilter>();
        int found = -1;
        // Second pass: of the characters using that model, keep the one whose body mesh it wears.
        // With 19 characters on one model wearing Bodies[4], just index 4 passes and the result is
        // 4. Two matches give -1. A model without a FarmerLook or a mesh filter is judged by the
        // object alone.
        for (size_t i = 0; i < screen_->Characters.size(); ++i) {
            if (screen_->Characters[i].Model.Get() != shown) continue;
            if (look && body && (i >= look->Bodies.size() || look->Bodies[i] != body->Mesh()))
                continue;
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
        return found;
    }
    // Select shown and buy and watch-ads hidden, or the reverse.
    void ExpectOpen(bool open) const {
        EXPECT_EQ(Shows(screen_->SelectBtn), open);
        EXPECT_EQ(Shows(screen_->BuyBtn), !open);
        EXPECT_EQ(Shows(screen_->WatchVideoBtn), !open);
    }
    // Clicks watch-ads and steps until the ad has come and gone.
    void WatchOneAd() {
        ASSERT_TRUE(Click("Canvas/WatchAdBtn"));
        // Both waits are needed: there may be no ad showing right after the click either, so
        // waiting for none alone could end before the ad began.
        ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
        ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() == nullptr; }, 120));
        StepSeconds(0.2);  // the reward's notification, and the next ad loading
    }
    // Cloth picks the outer entry and tone the texture within it; at() throws on an index outside
    // the data. Comparing the returned pointers tests for the same texture object, not for equal
    // pixels.
    const std::shared_ptr<platform::Texture>& Skin(int cloth, int tone) const {
        return screen_->CharacterSkins.at(static_cast<size_t>(cloth))
            .SkinTextures.at(static_cast<size_t>(tone));
    }

    Scenes scenes_;
    coretest::ScopedDataFolder data_;
    CharacterSelectHandler* screen_ = nullptr;
};

}  // namespace

TEST_F(CharacterSelectTest, FirstVisitOpensCharacterOneAndFillsItsBarsFromEmpty) {
    Open();
    ASSERT_EQ(screen_->Characters.size(), 19u);
    EXPECT_EQ(screen_->CurrentPlayer(), 0);
    EXPECT_EQ(ShownModel(), 0);
    EXPECT_TRUE(StaticVariables::PlayerUnlocked(0));
    ExpectOpen(true);
    EXPECT_TRUE(TopBarHandler::Instance->CoinBox->ActiveSelf());
    EXPECT_EQ(screen_->ClothSlider->Value(), screen_->ClothSlider->minValue);
    EXPECT_EQ(screen_->SkinToneSlider->Value(), screen_->SkinToneSlider->minValue);
    EXPECT_EQ(screen_->CharacterMaterial->MainTexture(), Skin(0, 0));
    ASSERT_TRUE(SoundHandler::Instance);
    EXPECT_EQ(SoundHandler::Instance->MainSource->Clip(), SoundHandler::Instance->MainMusic);
    EXPECT_TRUE(SoundHandler::Instance->MainSource->IsPlaying());

    const Character& first = screen_->Characters[0];
    const std::pair<platform::Image*, float> bars[] = {{screen_->SpeedBar.Get(), first.Speed},
                                                       {screen_->StrengthBar.Get(), first.Strength},
                                                       {screen_->AgilityBar.Get(), first.Agility},
                                                       {screen_->HealthBar.Get(), first.Health}};
    for (const auto& [bar, value] : bars) {
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(value, 0);
        // After one frame a bar has less than a tenth of its target. A value of 80 aims at a fill
        // of 0.8 and has to be under 0.08 here, near 0.4 after half a second and at 0.8 once a
        // full second has passed: an even fill over one second.
        EXPECT_LT(bar->FillAmount(), value / 100 * 0.1f);  // from empty
    }
    StepSeconds(0.5);
    for (const auto& [bar, value] : bars) EXPECT_NEAR(bar->FillAmount(), value / 200, 0.02f);
    StepSeconds(0.55);
    for (const auto& [bar, value] : bars) EXPECT_FLOAT_EQ(bar->FillAmount(), value / 100);
}

TEST_F(CharacterSelectTest, BrowsingWrapsAroundBothWays) {
    Open();
    ASSERT_TRUE(Click("Canvas/PreviousBtn"));
    EXPECT_EQ(screen_->CurrentPlayer(), 18);
    EXPECT_EQ(ShownModel(), 18);
    ExpectOpen(false);
    EXPECT_EQ(screen_->PriceText->GetText(), std::to_string(screen_->Characters[18].Price));
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    EXPECT_EQ(screen_->CurrentPlayer(), 0);
    EXPECT_EQ(ShownModel(), 0);
    ExpectOpen(true);
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    EXPECT_EQ(ShownModel(), 1);
    // Indices a callback list might pass from outside the list change nothing.
    for (const int outside : {-1, 19, 99}) screen_->CharacterSelect(outside);
    EXPECT_EQ(ShownModel(), 1);
    // Both browse buttons stay on screen at the ends.
    EXPECT_TRUE(Shows(screen_->PrevBtn));
    EXPECT_TRUE(Shows(screen_->NextBtn));
}

TEST_F(CharacterSelectTest, BuyingTakesExactlyThePriceAndOneCoinShortKeepsEverything) {
    struct Case {
        int shortBy;
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {0, true, "CONGRATS! YOU HAVE UNLOCKED A CHARACTER"},
        {1, false, "SORRY! YOU DON'T HAVE ENOUGH COINS TO PURCHASE THIS PLAYER"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortBy);
        // Fresh preferences for each round, or the character bought in the first would still be
        // open in the second. The reload then lets the screen read the cleared state.
        platform::InstallPreferences(nullptr);
        Reopen();
        const int price = screen_->Characters[1].Price;
        ASSERT_GT(price, 0);
        // Round one holds the exact price and ends with 0 coins; round two holds price - 1 and has
        // to keep all of it. The price check above keeps that balance from going below 0.
        StaticVariables::TotalCoins(price - c.shortBy);
        TopBarHandler::Instance->ToggleCoinBox(true);
        ASSERT_TRUE(Click("Canvas/NextBtn"));
        const platform::AudioSource& effects = *SoundHandler::Instance->ClipSource;
        // Counted before the click, so the difference belongs to the purchase alone: two cues when
        // it goes through, one when it is refused.
        const int coinCues = gameplaytest::Plays(effects, "coin");

        ASSERT_TRUE(Click("Canvas/BuyBtn"));
        EXPECT_EQ(StaticVariables::PlayerUnlocked(1), c.opens);
        EXPECT_EQ(StaticVariables::TotalCoins(), c.opens ? 0 : price - 1);
        ExpectOpen(c.opens);
        EXPECT_EQ(TopBarHandler::Instance->CoinsText->GetText(),
                  std::to_string(StaticVariables::TotalCoins()));
        EXPECT_EQ(gameplaytest::Plays(effects, "coin") - coinCues, c.opens ? 2 : 1);
        EXPECT_TRUE(TopBarHandler::Instance->MessagePanel->ActiveSelf());
        EXPECT_EQ(TopBarHandler::Instance->MessageText->GetText(), c.message);
        StepSeconds(1.6);
        EXPECT_FALSE(TopBarHandler::Instance->MessagePanel->ActiveSelf());
    }
}

TEST_F(CharacterSelectTest, ThreeWatchedAdsOpenACharacterThatNeedsThree) {
    Open();
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    // The texts and the loop below depend on this count in the packaged data.
    ASSERT_EQ(screen_->Characters[1].VideosCount, 3);
    EXPECT_EQ(screen_->WatchVideoText->GetText(), "WATCH 3 ADS\nTO UNLOCK");
    for (int watched = 1; watched <= 3; ++watched) {
        SCOPED_TRACE(watched);
        WatchOneAd();
        EXPECT_EQ(screen_->WatchedVideos(), watched);
        // The key ends in the character's index. The default of -1 tells a missing entry from a
        // stored 0.
        EXPECT_EQ(platform::Preferences().GetInt("CharacterWatchedVideos1", -1), watched);
        // The text counts down what is left: 2 after the first ad, 1 after the second and 0 after
        // the third, when the watch button is hidden anyway.
        EXPECT_EQ(screen_->WatchVideoText->GetText(),
                  "WATCH " + std::to_string(3 - watched) + " ADS\nTO UNLOCK");
        EXPECT_EQ(StaticVariables::PlayerUnlocked(1), watched == 3);
        ExpectOpen(watched == 3);
    }
    EXPECT_EQ(StaticVariables::TotalCoins(), 0);  // ads cost nothing
}

TEST_F(CharacterSelectTest, AnAdNotWatchedToTheEndCountsNothing) {
    Open("fail");
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ASSERT_TRUE(Click("Canvas/WatchAdBtn"));
    // The message marks the end of the failed ad, so the count below is read after the outcome has
    // arrived.
    ASSERT_TRUE(StepUntil([] { return TopBarHandler::Instance->MessagePanel->ActiveSelf(); }, 60));
    EXPECT_EQ(TopBarHandler::Instance->MessageText->GetText(),
              "SORRY! AD WAS NOT COMPLETED. TRY AGAIN");
    EXPECT_EQ(screen_->WatchedVideos(), 0);
    EXPECT_FALSE(StaticVariables::PlayerUnlocked(1));
    EXPECT_EQ(screen_->WatchVideoText->GetText(), "WATCH 3 ADS\nTO UNLOCK");
}

TEST_F(CharacterSelectTest, ClothAndToneDressTheSharedMaterialAndSwipingTurnsTheStage) {
    Open();
    platform::Slider& cloth = *screen_->ClothSlider;
    platform::Slider& tone = *screen_->SkinToneSlider;
    ASSERT_GE(cloth.maxValue, 2);
    ASSERT_GE(tone.maxValue, 1);
    const platform::AudioSource& effects = *SoundHandler::Instance->ClipSource;
    const int cues = gameplaytest::Plays(effects, "skin_change");
    cloth.Value(2);
    tone.Value(1);
    EXPECT_EQ(screen_->CurrentSkin(), 2);
    EXPECT_EQ(screen_->CurrentSkinTone(), 1);
    EXPECT_EQ(screen_->CharacterMaterial->MainTexture(), Skin(2, 1));
    // Without this, the check above would also pass if both entries held one texture.
    EXPECT_NE(Skin(2, 1), Skin(0, 0));
    EXPECT_EQ(gameplaytest::Plays(effects, "skin_change") - cues, 2);
    ASSERT_TRUE(Click("Canvas/NextBtn"));  // the pattern is shared by every character
    EXPECT_EQ(screen_->CharacterMaterial->MainTexture(), Skin(2, 1));

    SceneObject& pad = screen_->trackPad->GameObject();
    platform::Transform& stage = *screen_->CharactersParent;
    const float before = stage.LocalEulerAngles().y;
    ASSERT_TRUE(presses::Press(pad));
    ASSERT_TRUE(presses::Drag(pad, {30, 0}));
    world_.Step(adstest::kFrame);
    ASSERT_TRUE(presses::Release(pad));
    world_.Step(adstest::kFrame);
    float turned = stage.LocalEulerAngles().y - before;
    // The angle runs from 0 to 360. Starting at 5, a turn of -30 reads as 335, a difference of
    // 330, which this brings back to -30.
    if (turned > 180) turned -= 360;
    // The swipe turns the stage on top of the turntable's own slow turn over the two frames.
    const auto* turntable = stage.GameObject().GetComponent<Turntable>();
    ASSERT_NE(turntable, nullptr);
    // 30 units of drag to the right turn the stage by -30 degrees, one degree a unit, plus the
    // turntable's own turn for the two frames stepped since the first reading.
    EXPECT_NEAR(turned, -30 + turntable->DegreesPerSecond * 2 * adstest::kFrame, 0.01f);
}

TEST_F(CharacterSelectTest, ConfirmingCharacterFiveStoresItReportsItAndTheBackStepsReturn) {
    Open();
    // Index 4 is the fifth character, reached by four clicks from 0. The analytics name counts
    // from 1, hence ItemSelect_5 for a stored 4.
    StaticVariables::UnlockPlayer(4);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Click("Canvas/NextBtn"));
    ExpectOpen(true);
    ASSERT_TRUE(Click("Canvas/SelectBtn"));
    EXPECT_EQ(StaticVariables::CurrentPlayer(), 4);
    const std::vector<std::string> log = coretest::AnalyticsLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "ItemSelect_5");
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "VehicleSelection");
    ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
    EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::Interstitial);
    StepSeconds(1.5);

    // Back from the tractor screen: character 1 again, the confirmed one stays stored.
    ASSERT_TRUE(Click("Canvas/BackBtn"));
    // One frame carries out the load, the next is the new screen's first. Its instance is read
    // after that, as the old pointer went with the old scene.
    world_.Step(adstest::kFrame);
    ASSERT_EQ(world_.ActiveSceneName(), "CharacterSelection");
    world_.Step(adstest::kFrame);
    screen_ = CharacterSelectHandler::Instance.Get();
    ASSERT_NE(screen_, nullptr);
    EXPECT_EQ(screen_->CurrentPlayer(), 0);
    EXPECT_EQ(StaticVariables::CurrentPlayer(), 4);

    ASSERT_TRUE(Click("Canvas/BackBtn"));
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "LevelSelection");
    EXPECT_EQ(StaticVariables::CurrentPlayer(), 4);
}

TEST_F(CharacterSelectTest, BrowsingShowsNineteenDifferentFarmersWithHandsOfTheirFace) {
    Open();
    std::vector<const platform::Mesh*> bodies;
    // The screen opens on index 0 and each round ends with a click on Next, so round i has to show
    // character i.
    for (int i = 0; i < 19; ++i) {
        ASSERT_EQ(ShownModel(), i);
        SceneObject* model = screen_->Characters[static_cast<size_t>(i)].Model.Get();
        ASSERT_NE(model, nullptr);
        const auto* look = model->GetComponent<FarmerLook>();
        ASSERT_NE(look, nullptr);
        bodies.push_back(model->GetComponent<platform::MeshFilter>()->Mesh().get());
        // Both arms wear the arm of the character's own skin.
        ASSERT_EQ(look->Arms.size(), 2u);
        // Skins maps the character to a skin and SkinArms maps the skin to an arm mesh, so
        // characters with the same skin share arms while their bodies differ.
        const auto skin = static_cast<size_t>(look->Skins.at(static_cast<size_t>(i)));
        for (const auto& arm : look->Arms) EXPECT_EQ(arm->Mesh(), look->SkinArms.at(skin));
        ASSERT_TRUE(Click("Canvas/NextBtn"));
    }
    // Compares each pair once, 19 * 18 / 2 = 171 in all. Distinct bodies are also what lets
    // ShownModel tell characters on a shared model apart.
    for (size_t a = 0; a < bodies.size(); ++a)
        for (size_t b = a + 1; b < bodies.size(); ++b) EXPECT_NE(bodies[a], bodies[b]) << a << b;
}
