// The window's input mapping, fed SDL events without a window: pointers onto the UI (with
// the y flip), keys, the controller, the steering schemes on the right button, and the
// interceptor that takes presses before the UI.

#include "platform/window/SdlInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/HoldButton.h"
#include "platform/kits/TouchInput.h"
#include "platform/kits/TrackPad.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInterceptor.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"

using namespace platform;
using platform::window::SdlInput;

namespace {

// Window 960 x 540 on a 1920 x 1080 screen: every window unit is two pixels.
constexpr int kWindowW = 960, kWindowH = 540;

// Positions are in window units with y down. The zeroed `which` marks an ordinary mouse, not the
// SDL_TOUCH_MOUSEID that SDL puts on mouse events made from touches.
SDL_Event MouseButton(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Carries both the new position and the move since the last event, and the caller has to keep them
// in step: from (880, 460) to (885, 470) is 5, 10.
SDL_Event MouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// Only the keycode is filled in, not the scancode. A non-zero `repeat` is how SDL marks the
// repeated downs of a held key.
SDL_Event KeyEvent(bool down, SDL_Keycode key, uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// The value is SDL's raw signed 16-bit reading. The controller id stays 0, the same id the
// unplugging test later removes.
SDL_Event PadAxis(uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// The id ties the down, motion and up of one finger together, so a test must use the same one
// throughout.
SDL_Event Finger(uint32_t type, int64_t id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Takes presses inside its area; blocks the game while `blocking`.
class AreaInterceptor : public PointerInterceptor {
public:
    UIArea area;
    bool blocking = false;
    // Set by any release, wherever it happens, so a test can tell that the interceptor was told of
    // one.
    bool released = false;
    bool TakePointerDown(int, Vector2 p, Vector2) override { return area.Contains(p); }
    void TakePointerUp(int, Vector2, Vector2) override { released = true; }
    bool BlocksGameInput() const override { return blocking; }
    std::string_view PartAt(Vector2 p, Vector2) const override {
        return area.Contains(p) ? "Strip" : "";
    }
    std::optional<UIArea> PartArea(std::string_view, Vector2) const override { return area; }
};

// Feeds events straight into SdlInput and reads the results from the UI elements and the static
// Input state. The screen size, vehicle settings, UI events and Input are shared by the whole
// process, so they are set or reset around each test.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        Device::ScreenSize(1920, 1080);
        kits::VehicleSettings::Reset();
        input = std::make_shared<SdlInput>();
        // The scheme is given as a function rather than a number, so a test can change the setting
        // later and have its next drag follow it.
        input->SteeringScheme([] { return kits::VehicleSettings::MobileController(); });
        input->WindowSize(kWindowW, kWindowH);
        InstallInput(world, input);
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        // Tests pass the address of a local interceptor, which no longer exists once the test body
        // has ended, so the pointer is dropped first.
        UIEvents::Interceptor(nullptr);
        UIEvents::Reset();
        Input::Reset();
        kits::VehicleSettings::Reset();
    }
    // An element at a screen position (lower-left corner, pixels) of `size`.
    template <class... C>
    SceneObject* AddElement(const std::string& name, Vector2 pos, Vector2 size) {
        // The extra components are added after the rect, in the order of the template arguments.
        // The world owns the object, so callers hold a plain pointer.
        SceneObject* o = world.CreateObject(name, canvas);
        auto* rect = o->AddComponent<UIRect>();
        // With anchors and pivot all at the parent's lower left corner, the anchored position is
        // the element's own lower left corner and `sizeDelta` is its full size.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = size;
        rect->anchoredPosition = pos;
        (o->AddComponent<C>(), ...);
        return o;
    }
    void Feed(const SDL_Event& e) { input->Handle(e); }
    // A left click at window units: down and up at the same point.
    void Click(int x, int y) {
        Feed(MouseButton(true, x, y));
        Feed(MouseButton(false, x, y));
    }

    World world;
    std::shared_ptr<SdlInput> input;
    SceneObject* canvas = nullptr;
};

}  // namespace

TEST_F(WindowInput, WindowUnitsBecomeScreenPixelsWithYUp) {
    struct Case {
        float x, y;
        Vector2 screen;
    };
    // Each result is scaled by 1920 / 960 = 2 after y is turned over: (960, 135) gives x 960 * 2 =
    // 1920 and y (540 - 135) * 2 = 810.
    const Case cases[] = {
        {0, 0, {0, 1080}},       // top-left of the window: top of the screen
        {0, 540, {0, 0}},        // bottom-left
        {480, 270, {960, 540}},  // centre
        {960, 135, {1920, 810}},
    };
    for (const Case& c : cases) {
        const Vector2 s = input->ToScreen(c.x, c.y);
        EXPECT_FLOAT_EQ(s.x, c.screen.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(s.y, c.screen.y) << c.x << "," << c.y;
    }
}

TEST_F(WindowInput, AClickRunsAnInteractableButtonsListOnce) {
    // The button covers screen pixels 200..600 x 100..300: window 100..300 x 390..490.
    struct Case {
        const char* name;
        bool interactable;
        int x, y;
        int clicks;
    };
    // Window (200, 440) is screen (400, 200), inside the button. Window y 100 is screen y 880, far
    // above it; without the flip it would be 200 and wrongly hit.
    const Case cases[] = {
        {"on the button", true, 200, 440, 1},
        {"not interactable", false, 200, 440, 0},
        {"beside it", true, 400, 440, 0},
        {"above it: the flip matters", true, 200, 100, 0},
    };
    for (const Case& c : cases) {
        SceneObject* o = AddElement<Button, Image>(c.name, {200, 100}, {400, 200});
        int clicks = 0;
        o->GetComponent<Button>()->Interactable(c.interactable);
        o->GetComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
        Click(c.x, c.y);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // Every case puts its button in the same place, so the old one has to go before the next
        // click. The step gives the destroy a frame to take effect.
        world.Destroy(o);
        world.Step(1.0 / 60);
    }
}

TEST_F(WindowInput, HoldButtonIsPressedWhileTheMouseOrAFingerIsDown) {
    auto* gas = AddElement<kits::HoldButton, Image>("Gas", {1600, 0}, {320, 320})
                    ->GetComponent<kits::HoldButton>();
    gas->drivesAxis = true;
    gas->axis = InputAxis::Throttle;

    // Window (880, 460) is screen (1760, 160), the middle of the button.
    Feed(MouseButton(true, 880, 460));
    world.Step(1.0 / 60);
    EXPECT_TRUE(gas->Pressing());
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 1);
    Feed(MouseMotion(885, 470, 5, 10));  // moving on it keeps it held
    world.Step(1.0 / 60);
    EXPECT_TRUE(gas->Pressing());
    Feed(MouseButton(false, 885, 470));
    // Checked without a step in between: the release lets go of the button and its axis at once.
    EXPECT_FALSE(gas->Pressing());
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);

    // A touch: normalised window coordinates, y down.
    Feed(Finger(SDL_FINGERDOWN, 77, 0.9f, 0.9f));
    // The touch lands at x 0.9 * 1920 = 1728 and y (1 - 0.9) * 1080 = 108, on the same button.
    EXPECT_TRUE(gas->Pressing());
    Feed(Finger(SDL_FINGERUP, 77, 0.9f, 0.9f));
    EXPECT_FALSE(gas->Pressing());
}

TEST_F(WindowInput, SliderDragAndTrackPadSwipe) {
    Slider* music =
        AddElement<Slider, Image>("Music", {100, 900}, {400, 40})->GetComponent<Slider>();
    auto* pad = AddElement<kits::TrackPad, Image>("Pad", {1000, 0}, {900, 600})
                    ->GetComponent<kits::TrackPad>();

    Feed(MouseButton(true, 100, 80));  // screen (200, 920): a quarter along
    // The slider runs from x 100 to 500, so a press at 200 gives (200 - 100) / 400 = 0.25:
    // pressing alone sets the value, before any drag.
    EXPECT_FLOAT_EQ(music->Value(), 0.25f);
    Feed(MouseMotion(200, 80, 100, 0));  // screen x 400
    EXPECT_FLOAT_EQ(music->Value(), 0.75f);
    Feed(MouseButton(false, 200, 80));

    // A finger swipes right by 30 window units: 60 pixels this frame.
    Feed(Finger(SDL_FINGERDOWN, 5, 0.6f, 0.8f));
    Feed(Finger(SDL_FINGERMOTION, 5, 0.6f + 30.0f / kWindowW, 0.8f));
    // 30 / 960 of the window's width is 60 of the screen's 1920 pixels. The tolerance allows for
    // the rounding in the normalised coordinates.
    EXPECT_NEAR(pad->HorizontalDelta(), 60, 1e-3);
    world.Step(1.0 / 60);
    // The swipe belongs to one frame only: the finger is still down, but it has not moved since
    // the step.
    EXPECT_FLOAT_EQ(pad->HorizontalDelta(), 0);
    Feed(Finger(SDL_FINGERUP, 5, 0.6f, 0.8f));
    EXPECT_FALSE(pad->IsPressed());
}

TEST_F(WindowInput, KeysDriveWalkAndBrake) {
    struct Case {
        SDL_Keycode key;
        KeyCode code;
        InputAxis axis;
        float value;
        InputAxis alsoAxis;
        float alsoValue;
    };
    // Each direction key drives a driving axis and a walking axis together. Space is checked on
    // one axis only, so its row names Brake twice.
    const Case cases[] = {
        {SDLK_w, KeyCode::W, InputAxis::Throttle, 1, InputAxis::WalkY, 1},
        {SDLK_UP, KeyCode::UpArrow, InputAxis::Throttle, 1, InputAxis::WalkY, 1},
        {SDLK_s, KeyCode::S, InputAxis::Throttle, -1, InputAxis::WalkY, -1},
        {SDLK_DOWN, KeyCode::DownArrow, InputAxis::Throttle, -1, InputAxis::WalkY, -1},
        {SDLK_a, KeyCode::A, InputAxis::Steer, -1, InputAxis::WalkX, -1},
        {SDLK_LEFT, KeyCode::LeftArrow, InputAxis::Steer, -1, InputAxis::WalkX, -1},
        {SDLK_d, KeyCode::D, InputAxis::Steer, 1, InputAxis::WalkX, 1},
        {SDLK_RIGHT, KeyCode::RightArrow, InputAxis::Steer, 1, InputAxis::WalkX, 1},
        {SDLK_SPACE, KeyCode::Space, InputAxis::Brake, 1, InputAxis::Brake, 1},
    };
    for (const Case& c : cases) {
        Feed(KeyEvent(true, c.key));
        EXPECT_TRUE(Input::GetKeyDown(c.code)) << SDL_GetKeyName(c.key);
        EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), c.value) << SDL_GetKeyName(c.key);
        EXPECT_FLOAT_EQ(Input::GetAxis(c.alsoAxis), c.alsoValue) << SDL_GetKeyName(c.key);
        // Ends the frame of the press, so that GetKeyDown below could only be true again if the
        // repeat counted as a new press.
        world.Step(1.0 / 60);
        Feed(KeyEvent(true, c.key, 1));  // a repeat is no new press
        EXPECT_FALSE(Input::GetKeyDown(c.code)) << SDL_GetKeyName(c.key);
        EXPECT_TRUE(Input::GetKey(c.code)) << SDL_GetKeyName(c.key);
        Feed(KeyEvent(false, c.key));
        EXPECT_FALSE(Input::GetKey(c.code)) << SDL_GetKeyName(c.key);
        EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), 0) << SDL_GetKeyName(c.key);
    }
    // Opposite keys cancel; the arrow and the letter of one direction do not add up past 1.
    Feed(KeyEvent(true, SDLK_a));
    Feed(KeyEvent(true, SDLK_d));
    // Left and right held together give -1 + 1 = 0.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 0);
    Feed(KeyEvent(false, SDLK_a));
    Feed(KeyEvent(true, SDLK_RIGHT));
    // D and the right arrow are both held and would add up to 2, but the axis stops at 1.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 1);
}

TEST_F(WindowInput, EscapeAndTheControllersBIsTheBackKeyForOneFrame) {
    Feed(KeyEvent(true, SDLK_ESCAPE));
    EXPECT_TRUE(kits::TouchInput::BackKeyDown());
    world.Step(1.0 / 60);
    // Escape is still held here; the back key counts only in the frame it went down.
    EXPECT_FALSE(kits::TouchInput::BackKeyDown());
    Feed(KeyEvent(false, SDLK_ESCAPE));

    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Feed(b);
    EXPECT_TRUE(kits::TouchInput::BackKeyDown());
}

TEST_F(WindowInput, ControllerSticksAndTriggers) {
    struct Case {
        const char* name;
        uint8_t axis;
        int16_t value;
        InputAxis read;
        float expected;
    };
    // Past the dead zone the reading is stretched to start again from 0, so there is no jump at
    // its edge. -18842 gives -0.5 because it lies half way between a dead zone of about 4917 and
    // the full 32767. SDL reports stick up as negative, so the walk and throttle axes turn the
    // sign over.
    const Case cases[] = {
        {"left stick right steers", SDL_CONTROLLER_AXIS_LEFTX, 32767, InputAxis::Steer, 1},
        {"and walks sideways", SDL_CONTROLLER_AXIS_LEFTX, 32767, InputAxis::WalkX, 1},
        {"inside the dead zone", SDL_CONTROLLER_AXIS_LEFTX, 4000, InputAxis::Steer, 0},
        {"half way past it", SDL_CONTROLLER_AXIS_LEFTX, -18842, InputAxis::Steer, -0.5f},
        {"stick up walks forward", SDL_CONTROLLER_AXIS_LEFTY, -32768, InputAxis::WalkY, 1},
        {"and drives", SDL_CONTROLLER_AXIS_LEFTY, -32768, InputAxis::Throttle, 1},
        {"right trigger throttles", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, InputAxis::Throttle,
         1},
        {"left trigger reverses", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, InputAxis::Throttle, -1},
        {"right stick looks", SDL_CONTROLLER_AXIS_RIGHTX, 32767, InputAxis::LookX, 1},
    };
    for (const Case& c : cases) {
        Feed(PadAxis(c.axis, c.value));
        EXPECT_NEAR(Input::GetAxis(c.read), c.expected, 1e-3) << c.name;
        // Centres the stick or trigger again, so nothing is left over for the next case, which may
        // read the same output axis.
        Feed(PadAxis(c.axis, 0));
        EXPECT_FLOAT_EQ(Input::GetAxis(c.read), 0) << c.name;
    }
    // The keys and the stick: the stronger one wins.
    Feed(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -18842));
    // The stick holds -0.5 and the key gives 1. Taking the stronger gives 1, where adding them
    // would give 0.5.
    Feed(KeyEvent(true, SDLK_d));
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 1);
    Feed(KeyEvent(false, SDLK_d));
    // The stick's position was kept while the key won, so it counts again without a new controller
    // event.
    EXPECT_NEAR(Input::GetAxis(InputAxis::Steer), -0.5f, 1e-3);
}

TEST_F(WindowInput, SteeringSchemesOnTheRightButton) {
    // Press at window x 480 (the centre), y 270, then drag to x, y.
    struct Case {
        int scheme;
        int x, y;
        float steer, throttle;
    };
    // Steering is the sideways distance from the press over the scheme's reach, held within -1 and
    // 1: tilt from 480 to 0 is -480 / 240 = -2, cut to -1. The joystick also drives: dragging up
    // to y 200 gives (270 - 200) / 100 = 0.7, and down to 400 gives -1.3, cut to -1.
    const Case cases[] = {
        {0, 700, 270, 0, 0},        // touch buttons: the on-screen buttons steer
        {1, 600, 270, 0.5f, 0},     // tilt: 120 of the 240 units to full lock
        {1, 0, 270, -1, 0},         // tilted all the way
        {2, 580, 270, 0.5f, 0},     // wheel: 100 of 200 units
        {3, 530, 200, 0.5f, 0.7f},  // joystick: 50 sideways, 70 up of 100
        {3, 380, 400, -1, -1},      // pushed past its rim
    };
    for (const Case& c : cases) {
        // Set before the press, so the whole drag runs under one scheme.
        kits::VehicleSettings::MobileController(c.scheme);
        Feed(MouseButton(true, 480, 270, SDL_BUTTON_RIGHT));
        Feed(MouseMotion(c.x, c.y, c.x - 480, c.y - 270));
        EXPECT_NEAR(Input::GetAxis(InputAxis::Steer), c.steer, 1e-4) << c.scheme << " " << c.x;
        EXPECT_NEAR(Input::GetAxis(InputAxis::Throttle), c.throttle, 1e-4) << c.scheme;
        // Letting go of the right button centres the steering and the throttle at once, without a
        // step.
        Feed(MouseButton(false, c.x, c.y, SDL_BUTTON_RIGHT));
        EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 0) << c.scheme;
        EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0) << c.scheme;
    }
}

TEST_F(WindowInput, PressesTheInterceptorTakesNeverReachTheUi) {
    // The button fills the screen, so any click that is not held back is sure to reach it.
    SceneObject* o = AddElement<Button, Image>("Behind", {0, 0}, {1920, 1080});
    int clicks = 0;
    o->GetComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    AreaInterceptor banner;
    banner.area = {0, 0, 1920, 100};  // a bottom strip
    UIEvents::Interceptor(&banner);

    Click(480, 500);  // screen y 80: on the strip
    EXPECT_EQ(clicks, 0);
    // The interceptor took the press, so it is told of the release as well.
    EXPECT_TRUE(banner.released);
    Click(480, 100);  // above it: the button
    EXPECT_EQ(clicks, 1);

    // A full-screen ad: every press and new key is held back, and what was held when it came
    // up is let go at the next frame.
    Feed(KeyEvent(true, SDLK_w));
    banner.blocking = true;
    Click(480, 100);
    Feed(KeyEvent(true, SDLK_SPACE));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    // Blocking refuses new presses at once, but W was already down and stays so until the next
    // step lets go of it.
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    world.Step(1.0 / 60);
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
    Feed(KeyEvent(false, SDLK_w));  // the late release is harmless
    banner.blocking = false;
    // W was let go for the ad, so it takes a new press to count again.
    Feed(KeyEvent(true, SDLK_w));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
}

TEST_F(WindowInput, AControllerHeldThroughAFullScreenAdCountsOnceItHasGone) {
    AreaInterceptor ad;
    UIEvents::Interceptor(&ad);
    ad.blocking = true;
    // Lets a frame pass with the ad up before the controller moves, so the readings arrive while
    // input is already blocked.
    world.Step(1.0 / 60);
    Feed(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    Feed(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    // The axes read 0 while the ad is up, but the controller's positions are still remembered for
    // later.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0) << "the ad is up";
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 0);
    // Held still as the ad goes: no new controller event comes.
    ad.blocking = false;
    // The first frame without the ad brings the remembered stick and trigger back.
    world.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 1);
}

TEST_F(WindowInput, LosingFocusLetsGoOfEverything) {
    auto* gas = AddElement<kits::HoldButton, Image>("Gas", {0, 0}, {400, 400})
                    ->GetComponent<kits::HoldButton>();
    // Screen (100, 80), inside the button.
    Feed(MouseButton(true, 50, 500));
    Feed(KeyEvent(true, SDLK_w));
    ASSERT_TRUE(gas->Pressing());
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL sends no releases here, so the focus event itself has to let go of the pointer and the
    // keys. The checks follow without a step.
    Feed(focus);
    EXPECT_FALSE(gas->Pressing());
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
}

TEST_F(WindowInput, AnUnpluggedControllerLetsGoOfWhatItHeld) {
    Feed(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Feed(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    // The A button holds down Space, and with it the brake, as the checks below show.
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Feed(a);
    Feed(KeyEvent(true, SDLK_e));  // a key on the keyboard stays held
    ASSERT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 1);
    ASSERT_TRUE(Input::GetKey(KeyCode::Space));

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // The same id as in the axis and button events above, whose `which` was left at zero.
    removed.cdevice.which = 0;
    Feed(removed);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Steer), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Brake), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    // Only what the controller held is let go; a key held on the keyboard is a separate hold and
    // survives.
    EXPECT_TRUE(Input::GetKey(KeyCode::E));
}
