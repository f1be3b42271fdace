// The packaged gameplay HUD on real screens: the panels and fades of its states cover the
// whole screen, so nothing behind them takes a press, and the progress bars fill sideways.
// Where its buttons lie against the banners and the top bar: tests/frontend/ScreenLayoutTest.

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
#include "tests/gameplay/HudStates.h"
#include "tests/platform/Presses.h"

namespace {

using platform::SceneObject;
using platform::UIArea;
using platform::UIEvents;
using platform::Vector2;

const std::vector<std::string> kTopButtons = {"HUDCanvas/PauseBtn", "HUDCanvas/HelpBtn",
                                              "HUDCanvas/RespawnBtn", "HUDCanvas/RunBtn"};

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
    void Show(const hudtest::HudState& state) { EXPECT_TRUE(hudtest::Show(*hud_, state)); }

    platform::SceneLibrary library_{platform::PackageRoot()};
    platform::World world_;
    SceneObject* hud_ = nullptr;
};

TEST_P(HudLayoutTest, PanelsAndFadesCoverTheScreenAndSwallowPressesMeantForTheHud) {
    const Vector2 screen = GetParam();
    const std::vector<Vector2> probes = {{1, 1},
                                         {screen.x - 1, 1},
                                         {1, screen.y - 1},
                                         {screen.x - 1, screen.y - 1},
                                         {screen.x * 0.5f, screen.y * 0.5f}};
    for (const hudtest::HudState& state : hudtest::States()) {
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
    for (const hudtest::HudState& state : hudtest::States())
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
