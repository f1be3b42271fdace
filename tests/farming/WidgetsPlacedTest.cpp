// The small widgets as the shipped screens carry them: a menu button's press sounds the click
// cue, the screens' canvases lean towards height on wide screens, and the first scene keeps
// the device awake.

#include <gtest/gtest.h>

#include <vector>

#include "core/SoundHandler.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "tests/frontend/MainMenuTestKit.h"

using menutest::MenuWorld;
using menutest::Plays;

// Loads shipped scenes into a test world, steps a frame or two and checks what their small widgets
// did to the sound source, the canvas scalers and the device. Whatever a widget reads, such as the
// sound player or the screen size, is set up before the scene loads. The scaler and sleep checks
// compare the state just after loading with the state one frame later.
TEST(WidgetsPlacedTest, MenuButtonPressesSoundTheClickCue) {
    struct Case {
        const char* scene;
        const char* button;
    };
    const Case cases[] = {{"MainMenu", "Canvas/SettingsBtn"},
                          {"LevelSelection", "Canvas/BackBtn"},
                          {"CharacterSelection", "Canvas/NextBtn"},
                          {"VehicleSelection", "Canvas/NextBtn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MenuWorld m;
        SoundHandler* sound = m.AddSoundPlayer();
        m.Load(c.scene);
        m.Frames(2);
        // Zero plays before the press, so the single play after it can only come from the click.
        EXPECT_EQ(Plays(*sound->ClipSource, "button_click"), 0);
        ASSERT_TRUE(m.Click(c.button));
        EXPECT_EQ(Plays(*sound->ClipSource, "button_click"), 1);
    }
}

TEST(WidgetsPlacedTest, ScreenCanvasesFollowTheAspectRatio) {
    struct Case {
        int width, height;
        float match;  // < 0: the scene's own value stays
    };
    // The ratios are about 2.22, 1.78 and 1.33: the widest matches height fully, the middle one
    // mostly, and the narrowest leaves the scaler alone.
    const Case cases[] = {{2400, 1080, 1.0f}, {1920, 1080, 0.8f}, {1600, 1200, -1}};
    for (const char* scene : {"Consent", "Splash", "MainMenu", "LevelSelection",
                              "CharacterSelection", "VehicleSelection", "Gameplay"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(c.width));
            MenuWorld m;
            platform::Device::ScreenSize(c.width, c.height);
            m.Load(scene);
            std::vector<platform::CanvasScaler*> scalers;
            m.world.FindObjectsOfType(scalers, true);
            ASSERT_FALSE(scalers.empty());
            std::vector<float> before;
            // Read before the first frame, while the scalers still hold the scene's own values.
            for (auto* s : scalers) before.push_back(s->MatchWidthOrHeight());
            m.Frames(1);
            for (size_t i = 0; i < scalers.size(); ++i)
                EXPECT_FLOAT_EQ(scalers[i]->MatchWidthOrHeight(),
                                c.match < 0 ? before[i] : c.match);
        }
    }
}

TEST(WidgetsPlacedTest, TheFirstSceneKeepsTheScreenAwake) {
    // The flag belongs to the device, not the world, so it outlives a test. It is cleared here for
    // a known start and again at the end.
    platform::Device::NeverSleep(false);
    MenuWorld m;
    m.Load("Consent");
    // Loading alone does not set the flag; the first frame does.
    EXPECT_FALSE(platform::Device::NeverSleep());
    m.Frames(1);
    EXPECT_TRUE(platform::Device::NeverSleep());
    platform::Device::NeverSleep(false);
}
