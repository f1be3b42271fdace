// The main menu's settings panel: filled from the stored values (the defaults on a fresh
// install), every change stored at once with its volume or steering scheme applied, and the
// choice buttons redrawn.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "frontend/MenuHandler.h"
#include "platform/core/Paths.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/RenderSettings.h"
#include "tests/frontend/MainMenuTestKit.h"

using menutest::MenuWorld;

namespace {

// The tests run against the MainMenu scene loaded in a MenuWorld, with a sound player and top bar
// beside it. They open the panel by its button or by SettingClick, move sliders or press buttons
// by path, and read the outcome from StaticVariables, the sound sources and the platform's
// settings. Looks turns a row of choice buttons into a string that can be compared.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are added before the scene loads, so they are already there when the menu runs its
        // first frame.
        sound = m.AddSoundPlayer();
        topBar = m.AddTopBar();
        m.Load("MainMenu");
        m.Frames(1);
        menu = MenuHandler::Instance.Get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use menu without
        // checking it again.
        ASSERT_TRUE(menu);
        // The art comes later: two sprites of the package stand for on and off.
        std::string error;
        on = platform::Sprite::LoadFile(platform::PackageRoot() / "assets/sprites/particle.png",
                                        &error);
        off = platform::Sprite::LoadFile(platform::PackageRoot() / "assets/sprites/footprint.png",
                                         &error);
        // Both must load: if they were both null, on and off would be equal and Looks would report
        // every button as on.
        ASSERT_TRUE(on && off) << error;
        // Set before any test opens the panel, because the buttons are drawn with these sprites.
        menu->QualityOn = menu->ControlOn = on;
        menu->QualityOff = menu->ControlOff = off;
    }
    // Which buttons show the "on" look: "010" for the second of three.
    static std::string Looks(const std::vector<platform::Handle<platform::Image>>& buttons,
                             const std::shared_ptr<platform::Sprite>& on) {
        // Compares sprite pointers, not pixels; a button with any other sprite, or none, counts as
        // '0'.
        std::string out;
        for (const auto& b : buttons) out += b->GetSprite() == on ? '1' : '0';
        return out;
    }

    MenuWorld m;
    // Borrowed pointers: the objects live in the world that m holds.
    SoundHandler* sound = nullptr;
    TopBarHandler* topBar = nullptr;
    MenuHandler* menu = nullptr;
    std::shared_ptr<platform::Sprite> on, off;
};

}  // namespace

TEST_F(SettingsTest, OpeningShowsTheDefaultsAndStoresNothing) {
    ASSERT_TRUE(m.Click("Canvas/SettingsBtn"));
    EXPECT_TRUE(m.Shown("Panels/SettingPanel"));
    EXPECT_FALSE(topBar->CoinBox->ActiveSelf());
    EXPECT_FLOAT_EQ(menu->MusicSlider->Value(), 0.4f);
    EXPECT_FLOAT_EQ(menu->SoundSlider->Value(), 1.0f);
    EXPECT_FLOAT_EQ(menu->SensitivitySlider->Value(), 1.0f);
    // Choices count from 0, so the defaults are quality 1 of 0 to 2 and control 0 of 0 to 3.
    EXPECT_EQ(Looks(menu->QualityBtns, on), "010");
    EXPECT_EQ(Looks(menu->ControlBtns, on), "1000");
    // Filling the sliders also sets their values, which must not pass for a player's change and
    // write the defaults to the store.
    for (const char* key :
         {PrefsConstants::Music, PrefsConstants::Sound, PrefsConstants::Sensitivity,
          PrefsConstants::Quality, PrefsConstants::Control})
        EXPECT_FALSE(platform::Preferences().HasKey(key)) << key;

    ASSERT_TRUE(m.Click("Panels/SettingPanel/BackBtn"));
    EXPECT_FALSE(m.Shown("Panels/SettingPanel"));
    EXPECT_TRUE(m.Shown("Canvas/PlayBtn"));
    EXPECT_TRUE(topBar->CoinBox->ActiveSelf());
}

TEST_F(SettingsTest, OpeningShowsWhatWasStored) {
    // Stored after the menu's first frame, so the panel passes only if it reads the values when it
    // opens and not once at the start.
    StaticVariables::Music(0.1f);
    StaticVariables::Quality(2);
    StaticVariables::Control(3);
    menu->SettingClick();
    EXPECT_FLOAT_EQ(menu->MusicSlider->Value(), 0.1f);
    EXPECT_EQ(Looks(menu->QualityBtns, on), "001");
    EXPECT_EQ(Looks(menu->ControlBtns, on), "0001");
}

TEST_F(SettingsTest, EachChangeIsStoredAtOnceAndApplied) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The cases run in order on one open panel and build on each other: quality goes to 2 and then
    // to 0, so "100" also shows that the earlier mark was cleared.
    const Case cases[] = {
        {"music to 1 plays the menu track at half", [&] { menu->MusicSlider->Value(1); },
         [&] {
             EXPECT_FLOAT_EQ(StaticVariables::Music(), 1.0f);
             EXPECT_FLOAT_EQ(sound->MainSource->Volume(), 0.5f);
         }},
        {"sound to 0.3 sets the effects' volume", [&] { menu->SoundSlider->Value(0.3f); },
         [&] {
             EXPECT_FLOAT_EQ(StaticVariables::Sound(), 0.3f);
             // The effects take the setting as it is, unlike the menu track, which plays at half
             // of its own.
             EXPECT_FLOAT_EQ(sound->ClipSource->Volume(), 0.3f);
         }},
        {"sensitivity is stored alone", [&] { menu->SensitivitySlider->Value(0.25f); },
         [&] { EXPECT_FLOAT_EQ(StaticVariables::Sensitivity(), 0.25f); }},
        {"quality 2 draws the world at high at once",
         [&] { ASSERT_TRUE(m.Click("Panels/SettingPanel/Quality2")); },
         [&] {
             EXPECT_EQ(StaticVariables::Quality(), 2);
             EXPECT_EQ(Looks(menu->QualityBtns, on), "001");
             EXPECT_EQ(platform::RenderSettings::Quality(), platform::RenderQuality::High);
         }},
        {"quality 0 draws it at low", [&] { ASSERT_TRUE(m.Click("Panels/SettingPanel/Quality0")); },
         [&] {
             EXPECT_EQ(StaticVariables::Quality(), 0);
             EXPECT_EQ(Looks(menu->QualityBtns, on), "100");
             EXPECT_EQ(platform::RenderSettings::Quality(), platform::RenderQuality::Low);
         }},
        {"control 2 is the steering wheel at once",
         [&] { ASSERT_TRUE(m.Click("Panels/SettingPanel/Control2")); },
         [&] {
             EXPECT_EQ(StaticVariables::Control(), 2);
             EXPECT_EQ(platform::kits::VehicleSettings::MobileController(), 2);
             EXPECT_EQ(Looks(menu->ControlBtns, on), "0010");
         }},
    };
    ASSERT_TRUE(m.Click("Canvas/SettingsBtn"));
    // The first case expects the menu track's half volume, so that track has to be playing before
    // the slider moves.
    sound->PlayMusic(Halvo::Tillbrook::Core::Music::MainMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside a lambda leaves only that lambda, so check still runs and the
        // loop goes on; the trace names the case.
        c.change();
        c.check();
    }
}

TEST_F(SettingsTest, WithoutASoundPlayerTheValuesAreStillStored) {
    // Clears only the static handle. The component stays alive in the world, so sound can still be
    // read at the end.
    SoundHandler::Instance.Reset();
    menu->SettingClick();
    menu->MusicSlider->Value(0.9f);
    menu->SoundSlider->Value(0);
    EXPECT_FLOAT_EQ(StaticVariables::Music(), 0.9f);
    EXPECT_FLOAT_EQ(StaticVariables::Sound(), 0.0f);
    // 0.2 is half of the default 0.4; had the slider reached the player, 0.9 would have made it
    // 0.45.
    EXPECT_FLOAT_EQ(sound->MainSource->Volume(), 0.2f);  // the unreachable player is untouched
}
