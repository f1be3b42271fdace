// Input: per-frame key states, the facade, and input timelines (parsing with one-line
// errors, and actions applied at their game time through the input system).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/HoldButton.h"
#include "platform/kits/TouchInput.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/EngineTestKit.h"
#include "tests/platform/UIFixture.h"

using namespace platform;
using enginetest::StepFrames;

using uitest::UIFixture;

namespace {

// Records, in its Update, what game code would read each frame.
class InputRecorder : public Component {
    TB_CLASS(InputRecorder, Component)
    Handle<kits::HoldButton> hold;
    // Update appends one entry to each of these vectors per frame, so index n means the same frame
    // in all of them. Keep the pushes unconditional, or the frame numbers checked below drift
    // apart.
    std::vector<double> times;
    std::vector<float> throttle;
    std::vector<bool> escape, space, holding;
    void Update() override {
        times.push_back(Time::GameTime());
        throttle.push_back(Input::GetAxis(InputAxis::Throttle));
        // Escape is recorded through its press edge, true in a single frame, while Space on the
        // next line is recorded as held state.
        escape.push_back(kits::TouchInput::BackKeyDown());
        space.push_back(Input::GetKey(KeyCode::Space));
        // With no button assigned this records false rather than skipping the frame, so tests that
        // leave the handle empty can still use the recorder.
        holding.push_back(hold && hold->Pressing());
    }
    // The first frame (0-based) where the flag was set, or -1.
    static int First(const std::vector<bool>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]) return static_cast<int>(i);
        // No frame has index -1, so a flag that was never set fails a comparison with an expected
        // frame number.
        return -1;
    }
};
void InputRecorder::Reflect(ClassBuilder<InputRecorder>&) {}
TB_REGISTER_CLASS(InputRecorder)

}  // namespace

class InputKeys : public UIFixture {};

TEST_F(InputKeys, KeyDownLastsOneFrameAndHeldLastsUntilRelease) {
    InputRecorder* rec = world.CreateObject("Rec")->AddComponent<InputRecorder>();
    input->PressKey(KeyCode::Escape);  // between frames: counts in the next one
    input->PressKey(KeyCode::Space);
    StepFrames(world, 3);
    EXPECT_EQ(rec->escape, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rec->space, (std::vector<bool>{true, true, true}));
    // Escape has not been released, so it still reads as held although its press edge ended after
    // the first of the three frames.
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    input->ReleaseKey(KeyCode::Space);
    // The value lies outside the axis range on purpose: -3 has to read back as -1 below.
    input->SetAxis(InputAxis::Steer, -3);
    StepFrames(world, 1);
    EXPECT_FALSE(rec->space.back());
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), -1.0f);

    // No source: everything reads as rest.
    Input::Source(nullptr);
    // The axis stood at -1 and Escape was still down a line ago, so rest values here can come only
    // from taking the source away.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 0.0f);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(InputTimelineParse, ErrorsAreOneLineNamingTheEntry) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text breaks one rule, and the expected message is the document name, the 0-based entry
    // where there is one, then the reason. The second case has a valid entry 0, so the error must
    // name entry 1. The third is a bare list without the "actions" object, which is accepted as a
    // document form too: its error is about the axis name, not the shape.
    const Case cases[] = {
        {R"({"actions": [{"t": 1}]})",
         "t.json: entry 0: no action (one of click, hold, release, drag, axis, key, back, "
         "pointerDown, pointerMove, pointerUp, pointerDelta)"},
        {R"({"actions": [{"t": 0, "click": "A"}, {"t": -1, "click": "A"}]})",
         "t.json: entry 1: \"t\" must be a number of seconds, 0 or more"},
        {R"([{"t": 0, "click": "A"}, {"t": 1, "axis": "Gas", "value": 1}])",
         "t.json: entry 1: unknown axis \"Gas\" (Throttle, Steer, Brake, WalkX, WalkY, LookX)"},
        {R"({"actions": [{"t": 0, "axis": "Steer", "value": 2}]})",
         "t.json: entry 0: \"value\" must be a number from -1 to 1"},
        {R"({"actions": [{"t": 0, "click": "A", "hold": "B"}]})",
         "t.json: entry 0: two actions, \"click\" and \"hold\""},
        {R"({"actions": [{"t": 0, "click": "A", "value": 1}]})",
         "t.json: entry 0: \"value\" does not go with \"click\""},
        {R"({"actions": [{"t": 0, "clik": "A"}]})", "t.json: entry 0: unknown key \"clik\""},
        {R"({"actions": [{"click": "A"}]})",
         "t.json: entry 0: give exactly one of \"t\" and \"realTime\""},
        {R"({"actions": [{"t": 0, "click": ""}]})",
         "t.json: entry 0: \"click\" must be an object path (non-empty text)"},
        {R"({"actions": [{"t": 0, "key": "F13"}]})", "t.json: entry 0: unknown key name \"F13\""},
        {R"({"actions": [{"t": 0, "pointerDown": [1]}]})",
         "t.json: entry 0: \"pointerDown\" must be [x, y]"},
        {R"({"actions": [{"t": 0, "drag": "Pad"}]})",
         "t.json: entry 0: \"drag\" needs \"delta\": [dx, dy]"},
        {R"({"steps": []})", "t.json: unknown key \"steps\" (expected \"actions\")"},
        {R"({"actions": 3})", "t.json: \"actions\" must be a list of entries"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left from the previous case cannot satisfy
        // this one.
        std::string error;
        EXPECT_FALSE(InputTimeline::Parse(c.text, "t.json", &error)) << c.text;
        // The whole text is compared, so the lists of action and axis names in the messages are
        // part of the check: adding a name to either means updating the strings above.
        EXPECT_EQ(error, c.error);
    }

    // A value from the file is quoted to 200 characters at most, line breaks escaped.
    std::string error;
    // The JSON text holds a backslash and an n, which the parser turns into a real line break. The
    // decoded name is then A, a line break, B and 1048576 times x.
    EXPECT_FALSE(InputTimeline::Parse(R"({"actions": [{"t": 0, "key": ")" + std::string("A\\nB") +
                                          std::string(1 << 20, 'x') + "\"}]}",
                                      "t.json", &error));
    // The limit counts characters before escaping: A, the line break and B make 3, and 197 times x
    // fills up to 200. The line break is then printed as two characters, and the dots mark the
    // cut.
    EXPECT_EQ(error, "t.json: entry 0: unknown key name \"A\\nB" + std::string(197, 'x') + "...\"");

    EXPECT_FALSE(InputTimeline::Parse("{\"actions\": [", "t.json", &error));
    // The text is 13 characters long, so the parser stops at column 14, one past its end.
    // Searching backwards from position 0 makes this a prefix test, which leaves the rest of the
    // JSON library's wording open.
    EXPECT_EQ(error.rfind("t.json: json: line 1, column 14: syntax error", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(InputTimeline::LoadFile(TILLBROOK_TEST_DATA "/ui/absent.json", &error));
    // For a file, the path takes the place that the document name has in the messages above.
    EXPECT_EQ(error, TILLBROOK_TEST_DATA "/ui/absent.json: cannot open the file");
}

class InputTimelineRun : public UIFixture {};

TEST_F(InputTimelineRun, ActionsRunOnceAtTheirGameTime) {
    std::string error;
    auto timeline = InputTimeline::LoadFile(TILLBROOK_TEST_DATA "/ui/timeline_menu.json", &error);
    // A failed load has to end the test here, since the lines below dereference the result.
    ASSERT_TRUE(timeline) << error;
    ASSERT_EQ(timeline->Actions().size(), 6u);
    // The timeline is moved out into shared ownership, so anything to be checked on it, like the
    // count above, must come before this line. The canvas objects can be added afterwards because
    // no entry runs until the first frame is stepped.
    InstallInput(world, input, std::make_shared<InputTimeline>(std::move(*timeline)));

    SceneObject* canvas = AddCanvas("Canvas");
    SceneObject* play = AddElement<Button>(canvas, "Play", {0, 0}, {100, 100});
    SceneObject* milk = AddElement<kits::HoldButton>(canvas, "Milk", {200, 0}, {100, 100});
    std::vector<double> clickTimes;
    play->GetComponent<Button>()->OnClick().AddListener(
        [&] { clickTimes.push_back(Time::GameTime()); });
    InputRecorder* rec = world.CreateObject("Rec")->AddComponent<InputRecorder>();
    rec->hold = milk->GetComponent<kits::HoldButton>();

    StepFrames(world, 90);  // 1.5 s at 60 frames a second
    // Frame n (0-based) runs at game time (n + 1) / 60.
    ASSERT_EQ(clickTimes.size(), 1u);
    // 15 / 60 is 0.25 s, the 15th frame. The listener reads the clock itself, so this is the game
    // time at which the click arrived, and the size check above shows that it arrived once.
    EXPECT_NEAR(clickTimes[0], 15 / 60.0, 1e-6);
    // Index 17 is the 18th frame, and 18 / 60 = 0.3. The hold thus shows in the Update of the very
    // frame in which it comes due.
    EXPECT_EQ(InputRecorder::First(rec->holding), 17);  // 0.3 s
    // Index 35 runs at 36 / 60 = 0.6 and already reads released, while index 34, one frame
    // earlier, is still held.
    EXPECT_FALSE(rec->holding[35]);                     // released at 0.6 s
    EXPECT_TRUE(rec->holding[34]);
    EXPECT_FLOAT_EQ(rec->throttle[28], 0.0f);
    // Index 29 runs at 30 / 60 = 0.5. The frame before it, at about 0.483 s, must still read zero,
    // so the action comes neither early nor late.
    EXPECT_FLOAT_EQ(rec->throttle[29], 1.0f);  // 0.5 s
    // An axis keeps its value until something sets it again, here through to the last of the 90
    // frames.
    EXPECT_FLOAT_EQ(rec->throttle.back(), 1.0f);
    EXPECT_EQ(InputRecorder::First(rec->escape), 59);  // 1.0 s, one frame only
    EXPECT_EQ(std::count(rec->escape.begin(), rec->escape.end(), true), 1);

    // Paused, game time stands still but real time entries still come due.
    world.SetTimeScale(0);
    // Real time stood at 1.5 s after 90 frames. 29 more reach 119 / 60, about 1.983 s, just short
    // of the entry that presses Space.
    StepFrames(world, 29);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    StepFrames(world, 1);  // real time reaches 2.0 s
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    // Still 90 / 60: the 30 paused frames added nothing to game time.
    EXPECT_NEAR(Time::GameTime(), 1.5, 1e-6);
}

TEST_F(InputTimelineRun, AnActionItCannotDoIsReportedAndTheRestGoesOn) {
    // The text is well formed, so no error string is passed, and the ASSERT below is the only
    // check on parsing. The first three entries each fail for a different reason; the fourth can
    // be carried out.
    auto timeline = InputTimeline::Parse(R"({"actions": [
        {"t": 0, "click": "Nowhere"},
        {"t": 0, "release": "Canvas/Idle"},
        {"t": 0, "click": "Canvas/Idle"},
        {"t": 0, "axis": "WalkY", "value": -0.5}]})",
                                         "run.json", nullptr);
    ASSERT_TRUE(timeline);
    InstallInput(world, input, std::make_shared<InputTimeline>(std::move(*timeline)));
    // A plain text element exists under the path but is no button, so entry 1 finds it not held
    // and entry 2 finds nothing there to take the press.
    AddElement<Text>(AddCanvas("Canvas"), "Idle", {0, 0}, {10, 10});

    testing::internal::CaptureStderr();
    StepFrames(world, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // All four entries are due at 0, so one frame runs them in file order. The comparison covers
    // everything written to stderr during that frame, so one extra line from anywhere would fail
    // it.
    EXPECT_EQ(err,
              "input timeline: run.json: entry 0: no object at \"Nowhere\"\n"
              "input timeline: run.json: entry 1: \"Canvas/Idle\" is not held\n"
              "input timeline: run.json: entry 2: nothing on or above \"Canvas/Idle\" takes "
              "pointer events\n");
    // Entry 3 took effect in the same frame in which the three before it failed.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::WalkY), -0.5f);
}

// A timeline presses where a finger would: whatever is on top at the button's centre (a
// panel's backdrop, a banner, a full-screen ad) takes the press, and the entry says so.
TEST_F(InputTimelineRun, PressesLandOnlyWhereAFingerAtTheButtonWouldLand) {
    // The test adds no AdOverlay object of its own. The simulators provide the close button that
    // entry 4 taps and the banner named in the expected errors.
    InstallAdSimulators(world);
    // Order matters for the two entries at 0.1: the click on Free comes first and meets the open
    // ad, then the next one closes it. Swapped, the ad would be gone before Free is pressed and
    // its error line would be missing.
    auto timeline = InputTimeline::Parse(R"({"actions": [
        {"t": 0, "click": "Canvas/Under"},
        {"t": 0, "click": "Canvas/Under", "direct": true},
        {"t": 0, "click": "Canvas/Banner"},
        {"t": 0.1, "click": "Canvas/Free"},
        {"t": 0.1, "click": "AdOverlay/CloseBtn"},
        {"t": 0.2, "click": "Canvas/Free"}]})",
                                         "run.json", nullptr);
    ASSERT_TRUE(timeline);
    InstallInput(world, input, std::make_shared<InputTimeline>(std::move(*timeline)));
    SceneObject* canvas = AddCanvas("Canvas");
    int under = 0, banner = 0, free = 0;
    AddElement<Button, Image>(canvas, "Under", {100, 100}, {100, 100})
        ->GetComponent<Button>()
        ->OnClick()
        .AddListener([&] { ++under; });
    // Added after Under, so it lies on top. It spans 0 to 400 both ways and covers Under's centre
    // at (150, 150), while Free, starting at x = 1000, stays outside it.
    AddElement<Image>(canvas, "Panel", {0, 0}, {400, 400});
    // A standard banner at the top centre, over a button there.
    const Vector2 screen = UIEvents::ScreenSize();
    // The centre lies on the middle line of the screen, 35 below the top edge (60 less half of the
    // height 50), where the simulated banner covers it.
    AddElement<Button, Image>(canvas, "Banner", {screen.x / 2 - 50, screen.y - 60}, {100, 50})
        ->GetComponent<Button>()
        ->OnClick()
        .AddListener([&] { ++banner; });
    BannerState top;
    top.width = 320;
    top.height = 50;
    top.loaded = top.visible = true;
    const uint64_t bannerId = AdSimulators::AddBanner(top);
    AddElement<Button, Image>(canvas, "Free", {1000, 300}, {100, 100})
        ->GetComponent<Button>()
        ->OnClick()
        .AddListener([&] { ++free; });

    testing::internal::CaptureStderr();
    // This frame runs at 1 / 60 s, so only the three entries at 0 are due. They have to be done
    // before the ad opens, because the expected errors name the panel and the banner as the cover,
    // not the ad.
    StepFrames(world, 1);
    // A full-screen ad comes up: presses wait until its close button is tapped, and the
    // controls read nothing meanwhile.
    input->SetAxis(InputAxis::Throttle, 1);
    input->TapKey(KeyCode::Escape);
    ASSERT_TRUE(AdSimulators::Open({}, AdShowOutcome::Complete, nullptr));
    // The axis was set to 1 and Escape tapped just above, so these rest values come from the open
    // ad, not from idle input.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    AdSimulators::PlayerClosesAds(true);
    // Eleven frames in all reach about 0.183 s. That covers both entries at 0.1 and stops before
    // the one at 0.2, so the ad's state can be checked in between.
    StepFrames(world, 10);
    // The axis was not set again: its value was only hidden while the ad was up.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 1);
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr) << "the close button closed it";
    // The total of 21 frames reaches 0.35 s, past the last entry, which now finds Free uncovered.
    StepFrames(world, 10);
    // This setting is made by a static call and not on the world, so it is switched off again for
    // the tests that follow.
    AdSimulators::PlayerClosesAds(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "input timeline: run.json: entry 0: \"Canvas/Under\" is covered by "
              "\"Canvas/Panel\"\n"
              "input timeline: run.json: entry 2: \"Canvas/Banner\" is covered by "
              "\"AdOverlay/Banner\"\n"
              "input timeline: run.json: entry 3: \"Canvas/Free\" is covered by a full-screen "
              "ad\n");
    EXPECT_EQ(under, 1) << "only the direct click reaches under the panel";
    EXPECT_EQ(banner, 0);
    // Only the click at 0.2 counts. The one refused at 0.1 is not made up for once the ad has
    // closed.
    EXPECT_EQ(free, 1);
    AdSimulators::RemoveBanner(bannerId);
    // The interceptor belongs to UIEvents as a whole, so it is cleared before this test's world
    // goes away.
    UIEvents::Interceptor(nullptr);
}
