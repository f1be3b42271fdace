// The packaged gameplay HUD on real screens: in every state the level flow shows (on foot,
// driving, riding, each activity button, each panel), every button it offers lies wholly on
// the screen and is what a finger at its centre reaches; the panels and fades cover the whole
// screen, so nothing behind them takes a press.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace {

using platform::SceneObject;
using platform::UIArea;
using platform::UIEvents;
using platform::Vector2;

// Every HUD object a state switches, below "HUD"; each state shows some of them.
const std::vector<std::string> kSwitched = {"HUDCanvas",
                                            "CF2Panel",
                                            "RCCCanvas",
                                            "HorseCanvas",
                                            "ObjectivePanel",
                                            "HelpDialog",
                                            "PausePanel",
                                            "RespawnPanel",
                                            "CompletePanel",
                                            "FailPanel",
                                            "TaskFade",
                                            "GameStartFade",
                                            "CF2Panel/GetInBtn",
                                            "CF2Panel/MountBtn",
                                            "HUDCanvas/MilkBtn",
                                            "HUDCanvas/WaterWellBtn",
                                            "HUDCanvas/HitAxeBtn",
                                            "HUDCanvas/ControlPicker",
                                            "HUDCanvas/FarmingProgress",
                                            "HUDCanvas/MilkProgress",
                                            "HUDCanvas/WellProgress"};

const std::vector<std::string> kTopButtons = {"HUDCanvas/PauseBtn", "HUDCanvas/HelpBtn",
                                              "HUDCanvas/RespawnBtn", "HUDCanvas/RunBtn"};

struct State {
    const char* name;
    std::vector<std::string> shown;    // below "HUD", switched on
    std::vector<std::string> buttons;  // below "HUD", each must be reachable at its centre
    const char* cover;                 // a panel that must cover the screen, or null
};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<State>& States() {
    static const std::vector<State> states = {
        {"on foot",
         {"HUDCanvas", "CF2Panel", "CF2Panel/GetInBtn", "CF2Panel/MountBtn",
          "HUDCanvas/FarmingProgress", "HUDCanvas/MilkProgress", "HUDCanvas/WellProgress"},
         With(kTopButtons,
              {"CF2Panel/WalkUp", "CF2Panel/WalkDown", "CF2Panel/WalkLeft", "CF2Panel/WalkRight",
               "CF2Panel/GetInBtn", "CF2Panel/MountBtn", "CF2Panel/LookPad"}),
         nullptr},
        {"milking",
         {"HUDCanvas", "CF2Panel", "HUDCanvas/MilkBtn", "HUDCanvas/MilkProgress"},
         With(kTopButtons, {"HUDCanvas/MilkBtn", "CF2Panel/WalkUp"}),
         nullptr},
        {"drawing water",
         {"HUDCanvas", "CF2Panel", "HUDCanvas/WaterWellBtn"},
         With(kTopButtons, {"HUDCanvas/WaterWellBtn"}),
         nullptr},
        {"cutting wood",
         {"HUDCanvas", "CF2Panel", "HUDCanvas/HitAxeBtn"},
         With(kTopButtons, {"HUDCanvas/HitAxeBtn"}),
         nullptr},
        {"driving",
         {"HUDCanvas", "RCCCanvas", "HUDCanvas/FarmingProgress"},
         With(kTopButtons, {"RCCCanvas/SteerLeft", "RCCCanvas/SteerRight", "RCCCanvas/Brake",
                            "RCCCanvas/Gas", "RCCCanvas/GetOutBtn"}),
         nullptr},
        {"riding",
         {"HUDCanvas", "HorseCanvas"},
         With(kTopButtons, {"HorseCanvas/RideUp", "HorseCanvas/RideDown", "HorseCanvas/RideLeft",
                            "HorseCanvas/RideRight", "HorseCanvas/DismountBtn"}),
         nullptr},
        {"steering picker",
         {"HUDCanvas", "RCCCanvas", "HUDCanvas/ControlPicker"},
         {"HUDCanvas/ControlPicker/Scheme0", "HUDCanvas/ControlPicker/Scheme1",
          "HUDCanvas/ControlPicker/Scheme2", "HUDCanvas/ControlPicker/Scheme3"},
         nullptr},
        {"objective",
         {"HUDCanvas", "CF2Panel", "ObjectivePanel"},
         {"ObjectivePanel/OkBtn"},
         "ObjectivePanel"},
        {"help", {"HUDCanvas", "CF2Panel", "HelpDialog"}, {"HelpDialog/OkBtn"}, "HelpDialog"},
        {"paused",
         {"HUDCanvas", "RCCCanvas", "PausePanel"},
         {"PausePanel/ResumeBtn", "PausePanel/HomeBtn", "PausePanel/ReplayBtn"},
         "PausePanel"},
        {"respawn question",
         {"HUDCanvas", "RCCCanvas", "RespawnPanel"},
         {"RespawnPanel/YesBtn", "RespawnPanel/NoBtn"},
         "RespawnPanel"},
        {"level complete",
         {"HUDCanvas", "CF2Panel", "CompletePanel"},
         {"CompletePanel/NextBtn", "CompletePanel/HomeBtn", "CompletePanel/ReplayBtn"},
         "CompletePanel"},
        {"level failed",
         {"HUDCanvas", "RCCCanvas", "FailPanel"},
         {"FailPanel/HomeBtn", "FailPanel/ReplayBtn"},
         "FailPanel"},
        {"task fade", {"HUDCanvas", "CF2Panel", "ObjectivePanel", "TaskFade"}, {}, "TaskFade"},
        {"game start fade", {"HUDCanvas", "GameStartFade"}, {}, "GameStartFade"},
    };
    return states;
}

bool Inside(const UIArea& inner, const UIArea& outer) {
    constexpr float kSlack = 0.5f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

bool IsWithin(const SceneObject* object, const SceneObject& root) {
    for (; object; object = object->Parent())
        if (object == &root) return true;
    return false;
}

class HudLayoutTest : public ::testing::TestWithParam<Vector2> {
protected:
    void SetUp() override {
        coretest::ResetProcessState();
        UIEvents::Reset();
        platform::InstallPhysics(world_);
        platform::InstallInput(world_);
        world_.SetSceneSource(&library_);
        StaticVariables::CurrentLevel(0);
        ASSERT_TRUE(world_.LoadSceneNow("Gameplay"));
        // Past the game-start fade: the level has started and the HUD is up.
        for (int i = 0; i < 90; ++i) world_.Step(coretest::kFrame);
        hud_ = world_.Find("HUD");
        ASSERT_NE(hud_, nullptr);
    }
    void TearDown() override {
        UIEvents::Reset();
        coretest::ResetProcessState();
    }

    SceneObject& Part(const std::string& path) {
        SceneObject* o = hud_->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *hud_;
    }
    void Show(const State& state) {
        for (const std::string& path : kSwitched) Part(path).SetActive(false);
        for (const std::string& path : state.shown) Part(path).SetActive(true);
    }

    platform::SceneLibrary library_{platform::PackageRoot()};
    platform::World world_;
    SceneObject* hud_ = nullptr;
};

TEST_P(HudLayoutTest, EveryButtonOfEachStateIsOnScreenAndTakesThePressAtItsCentre) {
    const Vector2 screen = GetParam();
    const UIArea whole{0, 0, screen.x, screen.y};
    for (const State& state : States()) {
        SCOPED_TRACE(state.name);
        Show(state);
        for (const std::string& path : state.buttons) {
            SCOPED_TRACE(path);
            SceneObject& button = Part(path);
            ASSERT_TRUE(button.ActiveInHierarchy());
            const auto* rect = button.GetComponent<platform::UIRect>();
            ASSERT_NE(rect, nullptr);
            const UIArea area = rect->ScreenArea(screen);
            EXPECT_GT(area.width, 0.0f);
            EXPECT_GT(area.height, 0.0f);
            EXPECT_TRUE(Inside(area, whole))
                << area.x << "," << area.y << " " << area.width << "x" << area.height;
            EXPECT_EQ(UIEvents::HitTest(world_, area.Center(), screen), &button);
        }
    }
}

TEST_P(HudLayoutTest, PanelsAndFadesCoverTheScreenAndSwallowPressesMeantForTheHud) {
    const Vector2 screen = GetParam();
    const std::vector<Vector2> probes = {{1, 1},
                                         {screen.x - 1, 1},
                                         {1, screen.y - 1},
                                         {screen.x - 1, screen.y - 1},
                                         {screen.x * 0.5f, screen.y * 0.5f}};
    for (const State& state : States()) {
        if (!state.cover) continue;
        SCOPED_TRACE(state.name);
        Show(state);
        SceneObject& cover = Part(state.cover);
        const auto* rect = cover.GetComponent<platform::UIRect>();
        ASSERT_NE(rect, nullptr);
        EXPECT_TRUE(Inside(UIArea{0, 0, screen.x, screen.y}, rect->ScreenArea(screen)));
        std::vector<Vector2> points = probes;
        for (const std::string& path : kTopButtons)
            points.push_back(
                Part(path).GetComponent<platform::UIRect>()->ScreenArea(screen).Center());
        for (const Vector2& p : points)
            EXPECT_TRUE(IsWithin(UIEvents::HitTest(world_, p, screen), cover)) << p.x << "," << p.y;
    }
}

TEST_P(HudLayoutTest, ProgressBarsFillSideways) {
    const Vector2 screen = GetParam();
    for (const char* bar :
         {"HUDCanvas/FarmingProgress", "HUDCanvas/MilkProgress", "HUDCanvas/WellProgress"}) {
        SCOPED_TRACE(bar);
        SceneObject& group = Part(bar);
        const UIArea outer = group.GetComponent<platform::UIRect>()->ScreenArea(screen);
        EXPECT_TRUE(Inside(outer, UIArea{0, 0, screen.x, screen.y}));
        EXPECT_GT(outer.width, outer.height * 4);
        const auto* fill = Part(std::string(bar) + "/Fill").GetComponent<platform::Image>();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->fillMethod, platform::ImageFillMethod::Horizontal);
        const auto* fillRect = fill->GameObject().GetComponent<platform::UIRect>();
        ASSERT_NE(fillRect, nullptr);
        EXPECT_TRUE(Inside(fillRect->ScreenArea(screen), outer));
        const auto* label = Part(std::string(bar) + "/Text").GetComponent<platform::UIRect>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(Inside(label->ScreenArea(screen), outer));
    }
}

// The wood-cutting button reaches the axe: a swing puts the button away until the next turn.
using HudBindingTest = HudLayoutTest;

TEST_F(HudBindingTest, TheAxeButtonSwingsTheAxe) {
    for (const State& state : States())
        if (std::string(state.name) == "cutting wood") Show(state);
    SceneObject& axe = Part("HUDCanvas/HitAxeBtn");
    ASSERT_TRUE(axe.ActiveInHierarchy());
    ASSERT_TRUE(presses::Click(axe));
    EXPECT_FALSE(axe.ActiveInHierarchy());
}

// The field bar's label follows its fill, as the wood cutting and the field missions fill it.
TEST_F(HudBindingTest, TheFieldBarLabelReadsItsFill) {
    Part("HUDCanvas/FarmingProgress").SetActive(true);
    auto* fill = Part("HUDCanvas/FarmingProgress/Fill").GetComponent<platform::Image>();
    auto* label = Part("HUDCanvas/FarmingProgress/Text").GetComponent<platform::Text>();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(label, nullptr);
    fill->FillAmount(0.375f);
    world_.Step(coretest::kFrame);
    EXPECT_EQ(label->GetText(), "37.50%");
}

// 1280 x 720 first, then a large, a very wide and a nearly square landscape screen.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayoutTest,
                         ::testing::Values(Vector2{1280, 720}, Vector2{1920, 1080},
                                           Vector2{2400, 1080}, Vector2{1024, 768}));

}  // namespace
