// The packaged gameplay HUD on real screens: the panels and fades of its states cover the
// whole screen, so nothing behind them takes a press, and the progress bars fill sideways.
// Where its buttons lie against the banners and the top bar: tests/frontend/ScreenLayoutTest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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

// Paths below "HUD", as Part looks them up. The cover test presses at the centre of each, where a
// hole in a panel would let the HUD underneath take the press.
const std::vector<std::string> kTopButtons = {"HUDCanvas/PauseBtn", "HUDCanvas/HelpBtn",
                                              "HUDCanvas/RespawnBtn", "HUDCanvas/RunBtn"};

// Half a unit of slack on each edge absorbs float rounding in the layout: in an outer area ending
// at 1280, an inner one ending at 1280.4 still counts as inside, one ending at 1281 does not.
bool Inside(const UIArea& inner, const UIArea& outer) {
    constexpr float kSlack = 0.5f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// The object itself counts as within the root. A null object, as when a press hits nothing, ends
// the walk at once and gives false.
bool IsWithin(const SceneObject* object, const SceneObject& root) {
    for (; object; object = object->Parent())
        if (object == &root) return true;
    return false;
}

// The parameter is the screen size. SetUp does not read it, which is what lets the plain TEST_F
// cases further down share this fixture.
class HudLayoutTest : public ::testing::TestWithParam<Vector2> {
protected:
    void SetUp() override {
        coretest::ResetProcessState();
        UIEvents::Reset();
        platform::InstallPhysics(world_);
        platform::InstallInput(world_);
        world_.SetSceneSource(&library_);
        // Levels are 0-based here, so this picks the first one. It is set before the scene loads.
        StaticVariables::CurrentLevel(0);
        ASSERT_TRUE(world_.LoadSceneNow("Gameplay"));
        // Past the game-start fade: the level has started and the HUD is up.
        for (int i = 0; i < 90; ++i) world_.Step(coretest::kFrame);
        hud_ = world_.Find("HUD");
        // A fatal failure in SetUp makes gtest skip the test body, so Part and Show can
        // dereference hud_ without checking it. TearDown still runs.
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

    // Declared ahead of world_, which is given its address in SetUp: members are destroyed in
    // reverse order, so the library outlives the world.
    platform::SceneLibrary library_{platform::PackageRoot()};
    platform::World world_;
    SceneObject* hud_ = nullptr;
};

TEST_P(HudLayoutTest, PanelsAndFadesCoverTheScreenAndSwallowPressesMeantForTheHud) {
    const Vector2 screen = GetParam();
    // The four corners, one unit in from the edges, and the middle: at 1280 x 720 these are (1,1),
    // (1279,1), (1,719), (1279,719) and (640,360).
    const std::vector<Vector2> probes = {{1, 1},
                                         {screen.x - 1, 1},
                                         {1, screen.y - 1},
                                         {screen.x - 1, screen.y - 1},
                                         {screen.x * 0.5f, screen.y * 0.5f}};
    for (const hudtest::HudState& state : hudtest::States()) {
        // States such as "on foot" or "driving" have a null cover and nothing to check here.
        if (!state.cover) continue;
        SCOPED_TRACE(state.name);
        Show(state);
        SceneObject& cover = Part(state.cover);
        const auto* rect = cover.GetComponent<platform::UIRect>();
        ASSERT_NE(rect, nullptr);
        // The screen is the inner area and the cover the outer one, so a cover may reach beyond
        // the screen but may not fall short of it.
        EXPECT_TRUE(Inside(UIArea{0, 0, screen.x, screen.y}, rect->ScreenArea(screen)));
        std::vector<Vector2> points = probes;
        // Each state with a cover also switches on HUDCanvas, the parent of these buttons. Their
        // centres depend on the screen size, so they are computed from the layout, not listed as
        // fixed points.
        for (const std::string& path : kTopButtons)
            points.push_back(
                Part(path).GetComponent<platform::UIRect>()->ScreenArea(screen).Center());
        // A hit on a child of the cover, such as a panel's own button, is as good as one on the
        // cover. In "task fade" the objective panel is on as well, yet the hit must belong to the
        // fade.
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
        // A bar 40 high has to be more than 160 wide, so that a sideways fill has room to show
        // progress.
        EXPECT_GT(outer.width, outer.height * 4);
        const auto* fill = Part(std::string(bar) + "/Fill").GetComponent<platform::Image>();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->fillMethod, platform::ImageFillMethod::Horizontal);
        const auto* fillRect = fill->GameObject().GetComponent<platform::UIRect>();
        ASSERT_NE(fillRect, nullptr);
        // The bar itself was found to lie on the screen above, so keeping the fill and the label
        // within it keeps them on the screen too.
        EXPECT_TRUE(Inside(fillRect->ScreenArea(screen), outer));
        const auto* label = Part(std::string(bar) + "/Text").GetComponent<platform::UIRect>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(Inside(label->ScreenArea(screen), outer));
    }
}

// WCAG relative luminance of an opaque colour, and the contrast of two.
float Luminance(const platform::Color& c) {
    // Undoes the sRGB curve, since the weights below apply to linear light: 0.5 becomes about
    // 0.214, while 0 and 1 stay as they are.
    auto linear = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float Contrast(const platform::Color& a, const platform::Color& b) {
    // Taking the larger and the smaller makes the order of the arguments irrelevant. The ratio
    // runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black and white.
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// `c` laid over `under`.
platform::Color Over(const platform::Color& c, const platform::Color& under) {
    // Black with alpha 0.25 over white gives 0 * 0.25 + 1 * 0.75 = 0.75 per channel. The result
    // has alpha 1, as Luminance expects an opaque colour.
    auto mix = [&](float top, float bottom) { return top * c.a + bottom * (1 - c.a); };
    return {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), 1};
}

// The wood, milk and well bars look alike and stand in one place, their labels legible on
// the empty track (over the brightest sky) and on the fill.
TEST_P(HudLayoutTest, ChoreBarsShareOneLegibleStyleAndPlace) {
    const Vector2 screen = GetParam();
    struct Look {
        UIArea area;
        platform::Color track, fill, label;
        int fontSize;
    };
    std::vector<Look> looks;
    for (const char* bar :
         {"HUDCanvas/FarmingProgress", "HUDCanvas/MilkProgress", "HUDCanvas/WellProgress"}) {
        SCOPED_TRACE(bar);
        SceneObject& group = Part(bar);
        const auto* track = group.GetComponent<platform::Image>();
        const auto* fill = Part(std::string(bar) + "/Fill").GetComponent<platform::Image>();
        const auto* label = Part(std::string(bar) + "/Text").GetComponent<platform::Text>();
        ASSERT_TRUE(track && fill && label);
        const Look look{group.GetComponent<platform::UIRect>()->ScreenArea(screen),
                        track->GetColor(), fill->GetColor(), label->GetColor(), label->fontSize};
        // 4.5 is the WCAG AA minimum for normal text. As an example, a black track with alpha 0.6
        // over white becomes grey 0.4, luminance about 0.133, and a white label on it reaches 1.05
        // / 0.183, about 5.7.
        EXPECT_GE(Contrast(look.label, Over(look.track, platform::Color::White())), 4.5f);
        EXPECT_GE(Contrast(look.label, Over(look.fill, look.track)), 4.5f);
        // The first bar, FarmingProgress, has nothing to be compared with and becomes the
        // reference for the other two.
        if (!looks.empty()) {
            const Look& first = looks.front();
            // Areas must be exactly equal, while the colour channels below may differ by gtest's
            // few units in the last place.
            EXPECT_EQ(look.area.x, first.area.x);
            EXPECT_EQ(look.area.y, first.area.y);
            EXPECT_EQ(look.area.width, first.area.width);
            EXPECT_EQ(look.area.height, first.area.height);
            for (auto [mine, theirs] :
                 {std::pair{look.track, first.track}, std::pair{look.fill, first.fill},
                  std::pair{look.label, first.label}}) {
                EXPECT_FLOAT_EQ(mine.r, theirs.r);
                EXPECT_FLOAT_EQ(mine.g, theirs.g);
                EXPECT_FLOAT_EQ(mine.b, theirs.b);
                EXPECT_FLOAT_EQ(mine.a, theirs.a);
            }
            EXPECT_EQ(look.fontSize, first.fontSize);
        }
        looks.push_back(look);
    }
}

// The wood-cutting button reaches the axe: a swing puts the button away until the next turn.
using HudBindingTest = HudLayoutTest;

// Runs once, not once per screen, and has no parameter, so GetParam must not be called here.
TEST_F(HudBindingTest, TheAxeButtonSwingsTheAxe) {
    // The name has to match the entry in HudStates.h. The conversion to std::string compares the
    // text, not the pointers.
    for (const hudtest::HudState& state : hudtest::States())
        if (std::string(state.name) == "cutting wood") Show(state);
    SceneObject& axe = Part("HUDCanvas/HitAxeBtn");
    // Without this check a button that was never shown would pass the final expectation.
    ASSERT_TRUE(axe.ActiveInHierarchy());
    ASSERT_TRUE(presses::Click(axe));
    // No frame is stepped after the click, so the button has to be gone by the time the click
    // returns.
    EXPECT_FALSE(axe.ActiveInHierarchy());
}

// The field bar's label follows its fill, as the wood cutting and the field missions fill it.
TEST_F(HudBindingTest, TheFieldBarLabelReadsItsFill) {
    Part("HUDCanvas/FarmingProgress").SetActive(true);
    auto* fill = Part("HUDCanvas/FarmingProgress/Fill").GetComponent<platform::Image>();
    auto* label = Part("HUDCanvas/FarmingProgress/Text").GetComponent<platform::Text>();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(label, nullptr);
    // 0.375 is exact in binary, so the expected "37.50%" does not hang on rounding.
    fill->FillAmount(0.375f);
    // The label gets one frame to take up the new fill before its text is read.
    world_.Step(coretest::kFrame);
    EXPECT_EQ(label->GetText(), "37.50%");
}

// 1280 x 720 first, then a large, a very wide and a nearly square landscape screen.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayoutTest,
                         ::testing::Values(Vector2{1280, 720}, Vector2{1920, 1080},
                                           Vector2{2400, 1080}, Vector2{1024, 768}));

}  // namespace
