// The small scene behaviours: the spinning object, the percentage label, the held-button
// flag, the clicking button, never-sleep, the wide-screen canvas fitter and the tag marker.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "farming/ButtonPress.h"
#include "farming/FillText.h"
#include "farming/NeverSleepInvoker.h"
#include "farming/Rotate.h"
#include "farming/ScreenResolutionHandler.h"
#include "farming/TagSelector.h"
#include "farming/UIButton.h"
#include "platform/device/Device.h"
#include "platform/math/Quaternion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/farming/FarmingTestKit.h"
#include "tests/platform/EngineTestKit.h"
#include "tests/platform/Presses.h"

namespace {

using platform::Quaternion;
using platform::SceneObject;
using platform::Vector3;

// The spinner hangs under a tilted parent, and the expected rotation is built from world angles,
// so a turn about a local axis would fail. Rotations are compared by the angle between them, since
// different Euler triples can describe the same rotation.
TEST(Widgets, RotateTurnsAHundredDegreesASecondOfGameTime) {
    struct Case {
        const char* name;
        int frames;
        float timeScale;
        float turned;  // degrees about the world vertical
    };
    // At sixty frames a second, 216 frames last 3.6 s and turn 360 degrees, which is 0 again as a
    // rotation. 54 frames last 0.9 s and turn 90, or 45 at half the time scale.
    const Case cases[] = {
        {"a full circle in 3.6 s", 216, 1, 0},
        {"a quarter in 0.9 s", 54, 1, 90},
        {"half speed", 54, 0.5f, 45},
        {"paused", 120, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        farmingtest::FarmScene scene;
        SceneObject* parent = scene.Object("Tilted");
        parent->GetTransform().EulerAngles(Vector3{0, 0, 20});
        SceneObject* spinner = scene.Object("Spinner", parent);
        spinner->AddComponent<Rotate>();
        spinner->GetTransform().EulerAngles(Vector3{10, 30, 0});
        const Quaternion start = spinner->GetTransform().Rotation();
        scene.Wake();  // Start takes the angles; its frame's Update turns the first step
        scene.world.SetTimeScale(c.timeScale);
        scene.Frames(c.frames - 1);
        const Quaternion expected = Quaternion::Euler(Vector3{10, 30 + c.turned, 0});
        // The time scale is set after the first frame, which therefore turned the full 100 / 60 =
        // 1.67 degrees. Paused, that step is the whole error; at half speed the excess is 0.83.
        // Hence the tolerance of 2 for those cases and 0.05 at normal speed.
        EXPECT_NEAR(Quaternion::Angle(spinner->GetTransform().Rotation(), expected), 0,
                    c.timeScale == 1 ? 0.05f : 2.0f);
        if (c.timeScale == 0) {
            EXPECT_NEAR(Quaternion::Angle(spinner->GetTransform().Rotation(), start), 0, 2.0f);
        }
    }
}

TEST(Widgets, FillTextWritesTheFillAsAPercentage) {
    farmingtest::FarmScene scene;
    SceneObject* bar = scene.Object("Bar");
    auto* fill = bar->AddComponent<platform::Image>();
    SceneObject* labelled = scene.Object("Label");
    auto* label = labelled->AddComponent<platform::Text>();
    auto* text = labelled->AddComponent<FillText>();
    text->Fill = fill;
    // Without a label of its own, one is added.
    SceneObject* bare = scene.Object("Bare");
    auto* added = bare->AddComponent<FillText>();
    added->Fill = fill;
    scene.Wake();
    // The component takes the Text already on its object; the bare one has to have been given a
    // label by the time waking ends, or the loop below has nothing to read.
    EXPECT_EQ(text->progressText.Get(), label);
    ASSERT_NE(added->progressText.Get(), nullptr);

    // Exact halves of a hundredth (12.125, 87.375, 0.125) round up, whatever the digit before.
    const std::pair<float, const char*> cases[] = {
        {0, "00.00%"},        {0.05f, "05.00%"},    {0.5f, "50.00%"},   {1, "100.00%"},
        {0.999f, "99.90%"},   {0.1234f, "12.34%"},  {0.007f, "00.70%"}, {0.12125f, "12.13%"},
        {0.87375f, "87.38%"}, {0.00125f, "00.13%"},
    };
    // The text follows the fill on the next frame, so each amount is given one. The whole part has
    // at least two digits. 0.00125 is 0.125 per cent and has to show 00.13, where rounding halves
    // to even would give 00.12; 87.375 gives 87.38 by either rule.
    for (const auto& [amount, shown] : cases) {
        fill->FillAmount(amount);
        scene.Frames(1);
        EXPECT_EQ(label->text, shown) << amount;
        EXPECT_EQ(added->progressText->text, shown) << amount;
    }
}

TEST(Widgets, ButtonPressFollowsThePointerAndTogglePress) {
    platform::Device::ScreenSize(1920, 1080);
    farmingtest::FarmScene scene;
    SceneObject* canvas = scene.Object("Canvas");
    canvas->AddComponent<platform::Canvas>();
    SceneObject* button = scene.Object("Brake", canvas);
    auto* rect = button->AddComponent<platform::UIRect>();
    // Anchors and pivot at (0, 0) put the button in the canvas corner, covering x 0 to 200 and y 0
    // to 100. So (100, 50) is its centre and (900, 900) lies well outside.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {200, 100};
    button->AddComponent<platform::Image>();
    auto* press = button->AddComponent<ButtonPress>();
    scene.Wake();

    platform::UIEvents::PointerDown({100, 50});
    EXPECT_TRUE(press->buttonPressed);
    platform::UIEvents::PointerMove({900, 900});  // dragged off: still held
    EXPECT_TRUE(press->buttonPressed);
    platform::UIEvents::PointerUp({900, 900});
    EXPECT_FALSE(press->buttonPressed);

    ASSERT_TRUE(presses::Press(*button));
    EXPECT_TRUE(press->buttonPressed);
    presses::Release(*button);
    EXPECT_FALSE(press->buttonPressed);

    // After each call the flag equals the argument, with no pointer involved.
    press->TogglePress(true);
    EXPECT_TRUE(press->buttonPressed);
    press->TogglePress(false);
    EXPECT_FALSE(press->buttonPressed);
    platform::UIEvents::Reset();
}

TEST(Widgets, UIButtonPlaysTheClickCueThenItsCallbacks) {
    for (const bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with the sound player" : "without the sound player");
        farmingtest::FarmScene scene;
        SoundHandler* sound = withSound ? scene.AddSoundPlayer() : nullptr;
        SceneObject* target = scene.Object("Target");
        auto* counter = target->AddComponent<enginetest::Counter>();
        auto* button = scene.Object("Button")->AddComponent<UIButton>();
        button->OnClick.Add(counter, *counter->Class().FindMethod("Tick"));
        // The listener runs while the click is being handled and records how many cues have played
        // by then. Starting from -2, the later check for 1 fails both if the listener did not run
        // and if the cue came after it.
        int playsSeenByCallback = -2;
        button->OnClick.AddListener([&] {
            if (sound) playsSeenByCallback = farmingtest::Plays(*sound->ClipSource, "button_click");
        });
        scene.Wake();
        button->ClickBtn();
        EXPECT_EQ(counter->Calls, 1);
        // Without a sound player the click still has to reach the callbacks; there is no source to
        // examine after that.
        if (!withSound) continue;
        const platform::AudioSource& effects = *sound->ClipSource;
        EXPECT_EQ(playsSeenByCallback, 1);  // the cue comes first
        EXPECT_EQ(farmingtest::Plays(effects, "button_click"), 1);
        EXPECT_FALSE(effects.Loop());
    }
}

TEST(Widgets, NeverSleepInvokerKeepsTheScreenAwakeFromTheFirstFrame) {
    platform::Device::NeverSleep(false);
    farmingtest::FarmScene scene;
    scene.Object("Device")->AddComponent<NeverSleepInvoker>();
    // Adding the component changes nothing by itself; the flag is set when the scene wakes.
    EXPECT_FALSE(platform::Device::NeverSleep());
    scene.Wake();
    EXPECT_TRUE(platform::Device::NeverSleep());
    platform::Device::NeverSleep(false);
}

TEST(Widgets, ScreenFitterMatchesByAspect) {
    struct Case {
        int width, height;
        float match;  // the scene's 0.3 when left alone
    };
    // The aspect is width over height: above 2 the match becomes 1, above 1.7 it becomes 0.8, and
    // otherwise it is left alone. Both limits are exclusive: 2160 / 1080 is exactly 2 and gives
    // 0.8, 2161 gives 1; 1700 / 1000 keeps 0.3, 1701 gives 0.8.
    const Case cases[] = {
        {2400, 1080, 1},    {2160, 1080, 0.8f}, {2161, 1080, 1},    {1920, 1080, 0.8f},
        {1700, 1000, 0.3f}, {1701, 1000, 0.8f}, {1600, 1200, 0.3f}, {1080, 1920, 0.3f},
    };
    const int savedWidth = platform::Device::ScreenWidth();
    const int savedHeight = platform::Device::ScreenHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        platform::Device::ScreenSize(c.width, c.height);
        farmingtest::FarmScene scene;
        SceneObject* hud = scene.Object("HUD");
        hud->AddComponent<platform::Canvas>();
        auto* hudScaler = hud->AddComponent<platform::CanvasScaler>();
        SceneObject* menu = scene.Object("Menu");
        // A canvas on an inactive object has to be fitted too, ready for when it is shown.
        menu->SetActive(false);
        menu->AddComponent<platform::Canvas>();
        auto* menuScaler = menu->AddComponent<platform::CanvasScaler>();
        // A scaler on an object without a canvas is no canvas's.
        auto* stray = scene.Object("Stray")->AddComponent<platform::CanvasScaler>();
        // A canvas with no scaler, which the fitter has to pass over.
        scene.Object("Plain")->AddComponent<platform::Canvas>();
        for (auto* s : {hudScaler, menuScaler, stray}) s->MatchWidthOrHeight(0.3f);
        scene.Object("Fitter")->AddComponent<ScreenResolutionHandler>();
        scene.Wake();
        EXPECT_FLOAT_EQ(hudScaler->MatchWidthOrHeight(), c.match);
        EXPECT_FLOAT_EQ(menuScaler->MatchWidthOrHeight(), c.match);
        EXPECT_FLOAT_EQ(stray->MatchWidthOrHeight(), 0.3f);
    }
    platform::Device::ScreenSize(savedWidth, savedHeight);
}

TEST(Widgets, ScreenFitterRunsAgainWhenAsked) {
    platform::Device::ScreenSize(1600, 1200);
    farmingtest::FarmScene scene;
    SceneObject* hud = scene.Object("HUD");
    hud->AddComponent<platform::Canvas>();
    auto* scaler = hud->AddComponent<platform::CanvasScaler>();
    auto* fitter = scene.Object("Fitter")->AddComponent<ScreenResolutionHandler>();
    scene.Wake();
    // An aspect of 1.33 is too narrow, so the scaler keeps its default of 0.
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 0);
    platform::Device::ScreenSize(2400, 1080);
    // No frame is stepped: the call itself reads the new size and writes the match, 1 for an
    // aspect of 2.22.
    fitter->SetMultiResolutionScreens();
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 1);
    platform::Device::ScreenSize(1920, 1080);
}

TEST(Widgets, TagSelectorIsAMarkerOnly) {
    farmingtest::FarmScene scene;
    SceneObject* trigger = scene.Object("Trigger");
    auto* marker = trigger->AddComponent<TagSelector>();
    marker->UseDefaultTagFieldDrawer = true;
    scene.Wake();
    scene.Frames(10);
    EXPECT_TRUE(marker->UseDefaultTagFieldDrawer);
    // Nothing was added to the object on waking or in the ten frames.
    EXPECT_EQ(trigger->Components().size(), 2u);  // the Transform and the marker
    EXPECT_TRUE(trigger->ActiveSelf());
}

}  // namespace
