// UI widgets: fill clamping and tweens, buttons, pointer routing and its hit test,
// sliders, and the canvas scaler's layout.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/kits/HoldButton.h"
#include "platform/kits/NavigationTarget.h"
#include "platform/kits/TrackPad.h"
#include "platform/kits/VehicleCamera.h"
#include "platform/kits/VehicleController.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageTweens.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/EngineTestKit.h"
#include "tests/platform/Presses.h"
#include "tests/platform/UIFixture.h"

using namespace platform;
using enginetest::Counter;
using enginetest::StepFrames;

using uitest::UIFixture;

namespace {

// Builds small UI trees in the fixture's world, drives them by direct calls or by pointer events
// at screen points, and checks values, call counts and areas. Pointer points are in pixels of the
// fixture's 1920 x 1080 screen, and on a canvas without a scaler they match canvas units. Tests
// that need fields set before a component wakes write them inside a build scope and read the
// result after it closes. Pointer and input state live outside the world and are reset by the
// fixture's teardown. The last test loads a whole scene from the test data instead.
const MethodInfo& Tick() {
    // Counter must have a method registered under exactly this name, since the result of the
    // lookup is dereferenced.
    return *ClassInfoOf<Counter>().FindMethod("Tick");
}

}  // namespace

class UIWidgets : public UIFixture {};

TEST_F(UIWidgets, FillAmountIsClampedWhereverItIsSet) {
    struct Case {
        float set;
        float expected;
    };
    // NaN needs its own row: comparisons with it are false, so a clamp made of plain less-than and
    // greater-than tests would let it through. It is expected to become 0.
    const Case cases[] = {{-0.5f, 0}, {0, 0},    {0.3f, 0.3f},
                          {1, 1},     {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    Image* image = world.CreateObject("Fill")->AddComponent<Image>();
    for (const Case& c : cases) {
        image->FillAmount(c.set);
        EXPECT_FLOAT_EQ(image->FillAmount(), c.expected) << c.set;
    }

    // Scene data writes the field itself before the component wakes.
    SceneObject* o = nullptr;
    {
        // Holds back waking until the block ends, so the 2.5 written below lands in the raw field
        // and has to be clamped to 1 on waking, not by the setter.
        World::BuildScope scope(world);
        o = world.CreateObject("FromScene");
        Image* fromScene = o->AddComponent<Image>();
        // Found by its registered name and written through an untyped address, so the cast below
        // must match the field's real type, float.
        const FieldInfo* field = ClassInfoOf<Image>().FindField("fillAmount");
        ASSERT_NE(field, nullptr);
        *static_cast<float*>(field->address(static_cast<Component*>(fromScene))) = 2.5f;
    }
    EXPECT_FLOAT_EQ(o->GetComponent<Image>()->FillAmount(), 1.0f);
}

TEST_F(UIWidgets, FillTweenRunsOnGameTimeAndEndsQuietlyWhenTheImageGoes) {
    Image* image = world.CreateObject("Bar")->AddComponent<Image>();
    image->FillAmount(0);
    bool completed = false;
    TweenFill(*image, 1.5f, 1.0f, [&] { completed = true; });  // clamped on the way
    StepFrames(world, 30);
    // Half of the one second has passed, and 0.75 is half of 1.5. The tween therefore heads for
    // the target as given and the image clamps what it is handed; clamping the target to 1 first
    // would give 0.5 here.
    EXPECT_NEAR(image->FillAmount(), 0.75f, 0.03f);
    // One frame more than the remaining half second, so rounding in the summed frame times cannot
    // leave the tween just short of its end.
    StepFrames(world, 31);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    EXPECT_TRUE(completed);

    SceneObject* gone = world.CreateObject("Gone");
    Image* doomed = gone->AddComponent<Image>();
    doomed->FillAmount(0);
    // The first tween left this true, so it must be cleared for the check below to mean anything.
    completed = false;
    TweenFill(*doomed, 1, 1.0f, [&] { completed = true; });
    StepFrames(world, 10);
    world.Destroy(gone);
    // Together with the 10 frames before, this runs well past the tween's one second, so a
    // completion still pending would have fired.
    StepFrames(world, 60);
    EXPECT_FALSE(completed);
    // The tween on the destroyed image must be dropped as well as silent; one left behind would
    // still be counted.
    EXPECT_EQ(world.Tweens().Count(), 0u);
}

TEST_F(UIWidgets, ButtonClickRunsItsListOnceOnlyWhenInteractableAndActive) {
    struct Case {
        const char* name;
        bool interactable, active, enabled;
        int expected;
    };
    const Case cases[] = {
        {"interactable", true, true, true, 1},
        {"not interactable", false, true, true, 0},
        {"inactive object", true, false, true, 0},
        {"disabled component", true, true, false, 0},
    };
    SceneObject* canvas = AddCanvas("Canvas");
    float x = 0;
    for (const Case& c : cases) {
        SceneObject* o = AddElement<Button>(canvas, c.name, {x, 0}, {100, 100});
        // The buttons are 100 wide and start 200 apart, so a press on the screen cannot land on a
        // neighbour from an earlier case.
        x += 200;
        Button* button = o->GetComponent<Button>();
        Counter* counter = o->AddComponent<Counter>();
        int listened = 0;
        // The button has a stored call list and a list of listeners added in code. One click must
        // run both, so they are counted separately.
        button->onClick.Add(Handle<Object>(counter), Tick());
        button->OnClick().AddListener([&] { ++listened; });
        button->Interactable(c.interactable);
        button->SetEnabled(c.enabled);
        o->SetActive(c.active);

        button->Click();
        EXPECT_EQ(counter->Calls, c.expected) << c.name;
        EXPECT_EQ(listened, c.expected) << c.name;
        // Pressed at its place on the screen, as a finger presses: the same rule.
        platform::UIEvents::Click(*o);
        // The counts carry on from the direct click: the interactable button goes from 1 to 2, the
        // others stay at 0.
        EXPECT_EQ(counter->Calls, 2 * c.expected) << c.name;
        EXPECT_EQ(listened, 2 * c.expected) << c.name;
    }
}

TEST_F(UIWidgets, PointerEventsRunTheirListsOnDownAndUp) {
    SceneObject* o = AddElement<PointerEvents>(AddCanvas("Canvas"), "Pad", {0, 0}, {100, 100});
    auto* events = o->GetComponent<PointerEvents>();
    int downs = 0, ups = 0;
    events->OnPointerDown().AddListener([&] { ++downs; });
    events->OnPointerUp().AddListener([&] { ++ups; });

    ASSERT_TRUE(presses::Press(*o));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    EXPECT_TRUE(presses::Press(*o));  // already held: nothing more
    EXPECT_EQ(downs, 1);
    ASSERT_TRUE(presses::Release(*o));
    EXPECT_EQ(ups, 1);
    // Releasing with nothing held is refused, unlike a second press, which reports true but runs
    // nothing.
    EXPECT_FALSE(presses::Release(*o));

    o->SetActive(false);
    // Called on the component itself, without the press helper, so it is the component that has to
    // ignore events while its object is inactive.
    events->PointerDown();
    EXPECT_EQ(downs, 1);
}

class UIHitTest : public UIFixture {};

TEST_F(UIHitTest, PicksTheTopmostElementThatCatchesThePointer) {
    // Back canvas: a full-screen button. Front canvas: a button at (100, 100) 200 x 100 with
    // a label over it, and beside it a plain panel that catches the pointer.
    SceneObject* back = AddCanvas("Back", 0);
    SceneObject* backButton = AddElement<Button, Image>(back, "BackButton", {0, 0}, {1920, 1080});
    // The higher sorting order puts this canvas in front of the one at 0, although both cover the
    // points tested.
    SceneObject* front = AddCanvas("Front", 5);
    SceneObject* frontButton =
        AddElement<Button, Image>(front, "FrontButton", {100, 100}, {200, 100});
    // Placed from its parent's corner with the parent's size, so it covers the button exactly and
    // no point on the button avoids it.
    SceneObject* label = AddElement<Text>(frontButton, "Label", {0, 0}, {200, 100});
    SceneObject* panel = AddElement<Image>(front, "Panel", {1000, 100}, {300, 300});
    // Inside one canvas the later sibling draws over the earlier.
    SceneObject* lower = AddElement<Button, Image>(front, "Lower", {1000, 600}, {100, 100});
    // Lower spans x 1000 to 1100 and Upper 1050 to 1150. The point at x 1075 is therefore inside
    // both and goes to the later one, while x 1025 is inside Lower alone.
    SceneObject* upper = AddElement<Button, Image>(front, "Upper", {1050, 600}, {100, 100});

    struct Case {
        Vector2 point;
        SceneObject* expected;
    };
    const Case cases[] = {
        {{150, 150}, frontButton},                        // the label lets the pointer through
        {{50, 50}, backButton},    {{1100, 200}, panel},  // no handler, but it hides what is behind
        {{1075, 650}, upper},      {{1025, 650}, lower},
    };
    const Vector2 screen{1920, 1080};
    for (const Case& c : cases)
        EXPECT_EQ(UIEvents::HitTest(world, c.point, screen), c.expected)
            << c.point.x << "," << c.point.y;
    // This is why the first case finds the button and not its label; a Text that caught the
    // pointer by default would take presses meant for the button beneath.
    EXPECT_FALSE(label->GetComponent<Text>()->raycastTarget);

    // The front canvas sorted under the back one, or switched off, hides nothing.
    front->GetComponent<Canvas>()->sortingOrder = -1;
    // Sorting order -1 is below the back canvas's 0, so the full-screen button now covers the
    // front one.
    EXPECT_EQ(UIEvents::HitTest(world, {150, 150}, screen), backButton);
    front->GetComponent<Canvas>()->sortingOrder = 5;
    front->SetActive(false);
    EXPECT_EQ(UIEvents::HitTest(world, {150, 150}, screen), backButton);
    front->SetActive(true);

    // A click by point goes to the button under it; the panel swallows its click.
    int frontClicks = 0, backClicks = 0;
    frontButton->GetComponent<Button>()->OnClick().AddListener([&] { ++frontClicks; });
    backButton->GetComponent<Button>()->OnClick().AddListener([&] { ++backClicks; });
    UIEvents::PointerDown({150, 150});
    // The pointer moved 10 pixels but is still on the button, which spans x 100 to 300, so this
    // counts as a click.
    UIEvents::PointerUp({160, 150});
    UIEvents::PointerDown({1100, 200});
    UIEvents::PointerUp({1100, 200});
    // Released away from the pressed button: no click.
    UIEvents::PointerDown({150, 150});
    UIEvents::PointerUp({50, 50});
    // One click from the first press. The third press began on this button but ended over the back
    // one, so neither gets a click from it.
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
}

class UISlider : public UIFixture {};

TEST_F(UISlider, ClampsAndNotifiesOnlyOnChange) {
    struct Case {
        const char* name;
        float min, max;
        bool whole;
        float set;
        float expected;
        // Calls expected from the first set, counted from the value the slider has on waking,
        // which is the minimum in these rows.
        int notifications;
    };
    const Case cases[] = {
        {"inside", 0, 1, false, 0.25f, 0.25f, 1},
        {"above", 0, 1, false, 3, 1, 1},
        {"below", 0, 1, false, -2, 0, 0},  // already at 0
        {"same value", 0, 1, false, 0, 0, 0},
        {"whole numbers round", 0, 18, true, 4.6f, 5, 1},
        {"whole numbers clamp", 0, 3, true, 9, 3, 1},
        {"offset range", 2, 4, false, 0, 2, 0},  // starts clamped to 2 without a notification
    };
    for (const Case& c : cases) {
        Slider* slider = nullptr;
        {
            // As scene data does: fields are set before the slider wakes.
            World::BuildScope scope(world);
            slider = world.CreateObject(c.name)->AddComponent<Slider>();
            slider->minValue = c.min;
            slider->maxValue = c.max;
            slider->wholeNumbers = c.whole;
        }
        int notified = 0;
        // Added once the slider has its starting value, so the count covers the calls below and
        // not the set-up.
        slider->OnValueChanged().AddListener([&] { ++notified; });
        slider->Value(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.name;
        EXPECT_EQ(notified, c.notifications) << c.name;
        // The comparison has to use the clamped and rounded value: 4.6 becomes 5 and matches the
        // value held, whereas comparing the raw 4.6 with 5 would notify again.
        slider->Value(c.set);  // again: no change, no notification
        EXPECT_EQ(notified, c.notifications) << c.name;
        // In rows such as "above" this does move the value, from 1 back to 0, and still must not
        // notify.
        slider->SetValueWithoutNotify(c.min);
        EXPECT_EQ(notified, c.notifications) << c.name;
    }
}

TEST_F(UISlider, PointerSetsAndDragsTheValueAndTheFillFollows) {
    SceneObject* canvas = AddCanvas("Canvas");
    SceneObject* o = AddElement<Slider, Image>(canvas, "Music", {100, 100}, {400, 40});
    // Its own width is 0, so what shows comes from the distance between its anchors, and the
    // slider fills it by moving anchorMax.x.
    SceneObject* fill = AddElement<Image>(o, "Fill", {0, 0}, {0, 40});
    Slider* slider = o->GetComponent<Slider>();
    slider->fillRect = fill->GetComponent<UIRect>();
    int notified = 0;
    slider->OnValueChanged().AddListener([&] { ++notified; });

    // The slider spans x 100 to 500, so the value is (200 - 100) / 400 = 0.25; the move to 400
    // gives 300 / 400 = 0.75.
    UIEvents::PointerDown({200, 120});  // a quarter of the way
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    UIEvents::PointerMove({400, 120});
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    // This point is off the slider, so the drag must stay with the element that was pressed. The
    // raw result, 800 / 400 = 2, is clamped to 1.
    UIEvents::PointerMove({900, 120});  // past the end
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    UIEvents::PointerUp({900, 120});
    // One for the press and one for each of the two moves; the release changes nothing and adds
    // none.
    EXPECT_EQ(notified, 3);
    EXPECT_FLOAT_EQ(fill->GetComponent<UIRect>()->anchorMax.x, 1.0f);

    slider->Interactable(false);
    // The left end would set the value to 0 if the press were taken, so a value still at 1 shows
    // it was ignored.
    UIEvents::PointerDown({100, 120});
    UIEvents::PointerUp({100, 120});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

class UICanvasScaler : public UIFixture {};

TEST_F(UICanvasScaler, LayoutFollowsTheWidthOrHeightMatch) {
    // A 2400 x 1080 screen against a 1920 x 1080 reference: matching width scales by 1.25,
    // matching height by 1.
    struct Case {
        float match;
        float scale;
        UIArea corner;   // 200 x 100 at 20 from the lower-right corner
        UIArea stretch;  // the whole canvas less 50 on each side
    };
    // Matching width gives 2400 / 1920 = 1.25. The corner element becomes 250 x 125, 25 from the
    // edges, so its x is 2400 - 25 - 250 = 2125. The canvas is then 1920 x 864 units; less 100
    // each way that is 1820 x 764, or 2275 x 955 pixels. Matching height gives 1080 / 1080 = 1,
    // and the units are pixels.
    const Case cases[] = {
        {0, 1.25f, {2125, 25, 250, 125}, {62.5f, 62.5f, 2275, 955}},
        {1, 1.0f, {2180, 20, 200, 100}, {50, 50, 2300, 980}},
    };
    // Passed to the calls below instead of relying on the fixture's screen, which equals the
    // reference size and would scale by 1 for either match.
    const Vector2 screen{2400, 1080};
    SceneObject* canvas = AddCanvas("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};

    SceneObject* corner = world.CreateObject("Corner", canvas);
    auto* cornerRect = corner->AddComponent<UIRect>();
    // Anchors and pivot all sit at the lower-right corner, so the position (-20, 20) is the gap
    // between the two corners, and the element grows left and up from there.
    cornerRect->anchorMin = cornerRect->anchorMax = cornerRect->pivot = {1, 0};
    cornerRect->sizeDelta = {200, 100};
    cornerRect->anchoredPosition = {-20, 20};
    SceneObject* stretch = world.CreateObject("Stretch", canvas);
    auto* stretchRect = stretch->AddComponent<UIRect>();
    stretchRect->anchorMin = {0, 0};
    stretchRect->anchorMax = {1, 1};
    // With the anchors at opposite corners the size is added to the parent's, so -100 takes 50
    // from each side.
    stretchRect->sizeDelta = {-100, -100};

    // Floats near 2400 are about 0.00024 apart, so the tolerance allows a few rounding steps and
    // no visible shift.
    auto near = [](const UIArea& a, const UIArea& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
               std::fabs(a.width - b.width) < 1e-3f && std::fabs(a.height - b.height) < 1e-3f;
    };
    for (const Case& c : cases) {
        scaler->MatchWidthOrHeight(c.match);
        EXPECT_FLOAT_EQ(scaler->ScaleFactor(screen), c.scale) << c.match;
        const UIArea a = cornerRect->ScreenArea(screen), b = stretchRect->ScreenArea(screen);
        EXPECT_TRUE(near(a, c.corner))
            << c.match << ": " << a.x << " " << a.y << " " << a.width << " " << a.height;
        EXPECT_TRUE(near(b, c.stretch))
            << c.match << ": " << b.x << " " << b.y << " " << b.width << " " << b.height;
        // The hit test works in the same coordinates.
        corner->AddComponent<Image>();
        // For the first case the point is (2250, 87.5). The corner element has just been given an
        // Image to catch the pointer; the stretched one behind it has none.
        EXPECT_EQ(UIEvents::HitTest(world, c.corner.Center(), screen), corner) << c.match;
    }
    // Out of range on purpose: the match is held to at most 1.
    scaler->MatchWidthOrHeight(7);
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 1.0f);
}

TEST_F(UIWidgets, SceneDataSetsEveryWidgetAndKitField) {
    SceneLibrary scenes(std::filesystem::path(TILLBROOK_TEST_DATA) / "ui" / "package");
    std::vector<std::string> errors;
    // Comes before loading so that a mistake in the package shows as its first message and not as
    // a null object further down.
    ASSERT_TRUE(scenes.ValidateAll(errors)) << (errors.empty() ? "" : errors.front());
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Hud"));

    // The expected values from here on repeat what the Hud scene's data says, so the two have to
    // change together.
    EXPECT_FLOAT_EQ(world.Find("Canvas")->GetComponent<CanvasScaler>()->MatchWidthOrHeight(), 0.5f);
    EXPECT_EQ(world.Find("Canvas")->GetComponent<Canvas>()->sortingOrder, 3);
    const Image* fill = world.Find("Canvas/Fill")->GetComponent<Image>();
    EXPECT_EQ(fill->fillMethod, ImageFillMethod::Radial360);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_TRUE(world.Find("Canvas/Panel/OkBtn")->GetComponent<Image>()->GetSprite());
    const Text* label = world.Find("Canvas/Panel/OkBtn/Label")->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "OK");
    EXPECT_EQ(label->alignment, TextAnchor::LowerRight);
    const Slider* slider = world.Find("Canvas/MusicSlider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);  // clamped on waking
    // Shows that the reference to the fill was resolved and that waking already laid it out, with
    // no drag or set in between.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);
    const auto* left = world.Find("Canvas/Left")->GetComponent<kits::HoldButton>();
    EXPECT_EQ(left->axis, InputAxis::Steer);
    EXPECT_FLOAT_EQ(world.Find("DriveCamera")->GetComponent<kits::VehicleCamera>()->TPSDistance(),
                    9);
    EXPECT_FALSE(world.Find("Tractor")->GetComponent<kits::VehicleController>()->canControl);
    EXPECT_TRUE(world.Find("MainCamera")->GetComponent<kits::FollowCameraRig>()->trackPad);
    EXPECT_EQ(world.FindObjectOfType<kits::NavigationTarget>()->label, "WELL");

    // The scene's own call list runs on a click by path, as a timeline or the bot clicks.
    SceneObject* ok = world.Find("Canvas/Panel/OkBtn");
    ASSERT_TRUE(presses::Click(*ok));
    // The button sits under this panel, so the pointer to it should not be used after the click.
    EXPECT_FALSE(world.Find("Canvas/Panel"));
    // Held, the left button steers.
    ASSERT_TRUE(presses::Press(*world.Find("Canvas/Left")));
    // Read while the button is still held; there is no release here, and the fixture's teardown
    // clears the pointer and input state.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), -1.0f);
}
