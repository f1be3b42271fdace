/*
 * Turns SDL events into game keys, axis values and UI pointer calls. Handle passes an event to the
 * handler for its type; keys, the mouse scheme and the controller write separate rows of axes_,
 * and Combine publishes the strongest value per axis. keysDown_ and presses_ remember what is
 * held, which filters duplicate presses and unmatched releases and tells ReleaseAll what to let
 * go. While UIEvents blocks game input, new key presses are refused and axes are published as 0.
 * Poll notices a block starting or ending, so it has to run once a frame.
 */
#include "platform/window/SdlInput.h"

#include "platform/system/LazyLibraries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/device/Device.h"
#include "platform/ui/UIEvents.h"

namespace platform::window {

namespace {

// The keys the game reads, and the axes a held key pushes.
struct KeyBinding {
    SDL_Keycode sdl;
    KeyCode key;
};
// Several SDL keys may share one KeyCode, as the first two rows do. Key drops a key that has no
// row here.
constexpr KeyBinding kKeys[] = {
    {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_AC_BACK, KeyCode::Escape},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_w, KeyCode::W},
    {SDLK_a, KeyCode::A},
    {SDLK_s, KeyCode::S},
    {SDLK_d, KeyCode::D},
    {SDLK_e, KeyCode::E},
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
};

struct KeyAxis {
    KeyCode key;
    InputAxis axis;
    float value;
};
// One key may push several axes: W adds 1 to both Throttle and WalkY. UpdateKeyAxes sums the rows
// of the held keys, so W with S gives 1 - 1 = 0.
constexpr KeyAxis kKeyAxes[] = {
    {KeyCode::W, InputAxis::Throttle, 1},  {KeyCode::UpArrow, InputAxis::Throttle, 1},
    {KeyCode::S, InputAxis::Throttle, -1}, {KeyCode::DownArrow, InputAxis::Throttle, -1},
    {KeyCode::W, InputAxis::WalkY, 1},     {KeyCode::UpArrow, InputAxis::WalkY, 1},
    {KeyCode::S, InputAxis::WalkY, -1},    {KeyCode::DownArrow, InputAxis::WalkY, -1},
    {KeyCode::A, InputAxis::Steer, -1},    {KeyCode::LeftArrow, InputAxis::Steer, -1},
    {KeyCode::D, InputAxis::Steer, 1},     {KeyCode::RightArrow, InputAxis::Steer, 1},
    {KeyCode::A, InputAxis::WalkX, -1},    {KeyCode::LeftArrow, InputAxis::WalkX, -1},
    {KeyCode::D, InputAxis::WalkX, 1},     {KeyCode::RightArrow, InputAxis::WalkX, 1},
    {KeyCode::Space, InputAxis::Brake, 1},
};

constexpr int kMousePointer = 0;
constexpr int kFirstFinger = 1;

float Clamp1(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

float DeadZone(int16_t raw) {
    // The clamp matters at the negative end, where -32768 / 32767 falls just below -1. Example: a
    // raw value of 18841 is about 0.575, and (0.575 - 0.15) / 0.85 gives 0.5.
    const float v = Clamp1(static_cast<float>(raw) / 32767.0f);
    if (std::fabs(v) < SdlInput::kStickDeadZone) return 0;
    // Rescaled so the stick starts from 0 at the edge of the dead zone.
    const float sign = v < 0 ? -1.0f : 1.0f;
    return sign * (std::fabs(v) - SdlInput::kStickDeadZone) / (1 - SdlInput::kStickDeadZone);
}

// Compares sizes but keeps the sign: 0.5 against -0.8 gives -0.8. On a tie the first argument
// stays, so in Combine a key at 1 wins over a stick at -1.
float Stronger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

int AxisIndex(InputAxis a) {
    return static_cast<int>(a);
}

}  // namespace

void SdlInput::WindowSize(int width, int height) {
    // A zero or negative size is ignored and the last usable one stays, because ToScreen and
    // MouseMotion divide by these values.
    if (width > 0 && height > 0) windowWidth_ = width, windowHeight_ = height;
}

void SdlInput::SteeringScheme(std::function<int()> scheme) {
    schemeSource_ = std::move(scheme);
}

Vector2 SdlInput::Screen() const {
    return {static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight())};
}

// With a 1280x720 window and a 1920x1080 screen, window point (320, 180) becomes (320 * 1920 /
// 1280, (720 - 180) * 1080 / 720) = (480, 810).
Vector2 SdlInput::ToScreen(float windowX, float windowY) const {
    const Vector2 screen = Screen();
    return {windowX * screen.x / static_cast<float>(windowWidth_),
            (static_cast<float>(windowHeight_) - windowY) * screen.y /
                static_cast<float>(windowHeight_)};
}

bool SdlInput::Blocked() const {
    return UIEvents::GameInputBlocked();
}

void SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key, event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as fingers; SDL's mouse copies of them are dropped.
            if (event.button.which != SDL_TOUCH_MOUSEID)
                MouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) MouseMotion(event.motion);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(event.tfinger);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(event.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // SDL reports axes and buttons only for controllers that have been opened. Here
            // `which` is a device index, while the removal event below carries an instance id, so
            // the two cannot be swapped.
            if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerOpen(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(event.cdevice.which);
            break;
        case SDL_WINDOWEVENT:
            // Once focus is gone the releases may never reach this window, which would leave keys
            // and pointers held.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        default:
            break;
    }
}

// Acts only when the blocked state changes. PadAxis goes on storing stick and trigger values
// during a block while Combine publishes 0, so the Combine at its end is what makes the stored
// values count.
void SdlInput::Poll(World&) {
    const bool blocked = Blocked();
    if (blocked && !wasBlocked_) ReleaseAll();
    // A stick or trigger held through the ad sends no new event: it counts from now.
    if (!blocked && wasBlocked_) Combine();
    wasBlocked_ = blocked;
}

void SdlInput::ReleaseAll() {
    // Goes through PointerUp so that presses_ and UIEvents stay in step. The point (-1, -1) lies
    // off the screen, since the pointer's real position is not kept here.
    for (int p = 0; p < static_cast<int>(presses_.size()); ++p)
        if (presses_[p]) PointerUp({-1, -1}, p);
    // A finger still on the glass loses its slot, so its later moves and release are ignored until
    // it goes down again.
    fingerUsed_.fill(false);
    for (int k = 0; k < kKeyCodeCount; ++k)
        if (keysDown_[k]) ReleaseKey(static_cast<KeyCode>(k));
    keysDown_.fill(false);
    padKeys_.fill(false);
    for (auto& contributor : axes_) contributor.fill(0);
    schemeHeld_ = false;
    padStickX_ = padStickY_ = padRightX_ = padThrottle_ = padReverse_ = 0;
    // Publishes the zeros; clearing the rows alone would leave the old axis values in place.
    Combine();
}

void SdlInput::Key(const SDL_KeyboardEvent& key, bool down) {
    if (down && key.repeat) return;
    const auto* binding =
        std::find_if(std::begin(kKeys), std::end(kKeys),
                     [&](const KeyBinding& b) { return b.sdl == key.keysym.sym; });
    if (binding == std::end(kKeys)) return;
    SetKey(binding->key, down);
}

// Shared by keyboard and controller buttons. A press of a key already down and a release of one
// already up do nothing, so PressKey and ReleaseKey alternate for a given key.
void SdlInput::SetKey(KeyCode key, bool down) {
    const int k = static_cast<int>(key);
    // A full-screen ad eats new presses; releases always go through so nothing sticks.
    if (down) {
        if (Blocked() || keysDown_[k]) return;
        keysDown_[k] = true;
        PressKey(key);
    } else {
        if (!keysDown_[k]) return;
        keysDown_[k] = false;
        ReleaseKey(key);
    }
    UpdateKeyAxes();
}

// Rebuilds the row from the held keys instead of subtracting the released one. With W and Up both
// down the sum is clamped to 1, and letting go of W still leaves Throttle at 1.
void SdlInput::UpdateKeyAxes() {
    auto& keys = axes_[Keys];
    keys.fill(0);
    for (const KeyAxis& binding : kKeyAxes)
        if (keysDown_[static_cast<int>(binding.key)])
            keys[AxisIndex(binding.axis)] = Clamp1(keys[AxisIndex(binding.axis)] + binding.value);
    Combine();
}

// Has to follow a change to axes_, as nothing else here passes the values on to SetAxis. A block
// changes only what is published, not the stored rows.
void SdlInput::Combine() {
    const bool blocked = Blocked();
    for (int a = 0; a < kInputAxisCount; ++a) {
        float v = 0;
        if (!blocked)
            for (const auto& contributor : axes_) v = Stronger(v, contributor[a]);
        SetAxis(static_cast<InputAxis>(a), v);
    }
}

void SdlInput::MouseButton(const SDL_MouseButtonEvent& button, bool down) {
    const Vector2 screen = ToScreen(static_cast<float>(button.x), static_cast<float>(button.y));
    if (button.button == SDL_BUTTON_LEFT) {
        if (down)
            PointerDown(screen, kMousePointer);
        else
            PointerUp(screen, kMousePointer);
        return;
    }
    if (button.button != SDL_BUTTON_RIGHT) return;
    // The scheme is read once per press, so a settings change during a drag takes effect at the
    // next press. With no source set it is 0.
    if (down && !Blocked()) {
        schemeHeld_ = true;
        scheme_ = schemeSource_ ? schemeSource_() : 0;
        schemePress_ = {static_cast<float>(button.x), static_cast<float>(button.y)};
        // Applied at once because tilt depends on where the pointer is, not on how far it moved.
        // The wheel and joystick start from 0 here.
        SchemeDrag(schemePress_.x, schemePress_.y);
    } else if (!down && schemeHeld_) {
        schemeHeld_ = false;
        axes_[Mouse].fill(0);
        Combine();
    }
}

// Works in window units, not screen pixels. Clearing the row first keeps an axis the current
// scheme does not set at 0.
void SdlInput::SchemeDrag(float x, float y) {
    auto& mouse = axes_[Mouse];
    mouse.fill(0);
    switch (scheme_) {
        case 1:  // tilt: the pointer's offset from the centre
            // In a window 1280 wide, x = 800 gives (800 - 640) / 320 = 0.5.
            mouse[AxisIndex(InputAxis::Steer)] =
                Clamp1((x - windowWidth_ * 0.5f) / (windowWidth_ * 0.25f));
            break;
        case 2:  // wheel: the sideways drag turns it
            mouse[AxisIndex(InputAxis::Steer)] = Clamp1((x - schemePress_.x) / kWheelFullLock);
            break;
        case 3:  // joystick: the drag from the press point
            mouse[AxisIndex(InputAxis::Steer)] = Clamp1((x - schemePress_.x) / kJoystickRange);
            // Window y grows downward, so the subtraction is turned round to make an upward drag
            // positive: 50 units up gives 0.5.
            mouse[AxisIndex(InputAxis::Throttle)] = Clamp1((schemePress_.y - y) / kJoystickRange);
            break;
        default:  // touch buttons: the on-screen buttons do it
            break;
    }
    Combine();
}

void SdlInput::MouseMotion(const SDL_MouseMotionEvent& motion) {
    if (Blocked()) return;
    const Vector2 screen = ToScreen(static_cast<float>(motion.x), static_cast<float>(motion.y));
    const Vector2 scale{Screen().x / windowWidth_, Screen().y / windowHeight_};
    // The delta is added whether or not a button is held; yrel is negated because screen y points
    // up.
    AddPointerDelta({motion.xrel * scale.x, -motion.yrel * scale.y});
    if (presses_[kMousePointer]) PointerMove(screen, kMousePointer);
    if (schemeHeld_) SchemeDrag(static_cast<float>(motion.x), static_cast<float>(motion.y));
}

void SdlInput::Finger(const SDL_TouchFingerEvent& finger) {
    // SDL gives touch positions as fractions of the window, so they scale straight to screen
    // pixels without the window size.
    const Vector2 screen{finger.x * Screen().x, (1 - finger.y) * Screen().y};
    int slot = -1;
    // fingerUsed_ is tested as well as the id, because a freed slot keeps its old id.
    for (int i = 0; i < static_cast<int>(fingers_.size()); ++i)
        if (fingerUsed_[i] && fingers_[i] == finger.fingerId) slot = i;
    if (finger.type == SDL_FINGERDOWN) {
        if (slot >= 0) return;
        for (int i = 0; i < static_cast<int>(fingers_.size()) && slot < 0; ++i)
            if (!fingerUsed_[i]) slot = i;
        if (slot < 0) return;  // more fingers than pointers: the extra ones are ignored
        fingerUsed_[slot] = true;
        fingers_[slot] = finger.fingerId;
        // Slot 0 is pointer 1, as pointer 0 belongs to the mouse. The finger keeps this number
        // until it lifts.
        PointerDown(screen, kFirstFinger + slot);
        return;
    }
    if (slot < 0) return;
    if (finger.type == SDL_FINGERMOTION) {
        if (presses_[kFirstFinger + slot]) PointerMove(screen, kFirstFinger + slot);
        return;
    }
    // The slot is freed even when PointerUp then finds no press to end, so the next finger can
    // take it.
    fingerUsed_[slot] = false;
    PointerUp(screen, kFirstFinger + slot);
}

// The ad overlay, when up, takes the press inside UIEvents, as it does every other press.
void SdlInput::PointerDown(Vector2 screen, int pointer) {
    // Keeps UIEvents to one press per pointer until its release. The pointer number indexes
    // presses_ directly, so it must stay within 0..9.
    if (presses_[pointer]) return;
    presses_[pointer] = true;
    UIEvents::PointerDown(screen, pointer);
}

void SdlInput::PointerMove(Vector2 screen, int pointer) {
    UIEvents::PointerMove(screen, pointer);
}

void SdlInput::PointerUp(Vector2 screen, int pointer) {
    // A release that follows ReleaseAll finds the flag already cleared and is not sent a second
    // time.
    if (!presses_[pointer]) return;
    presses_[pointer] = false;
    UIEvents::PointerUp(screen, pointer);
}

// An event carries one axis, so the latest value of each is kept in a field and the Pad row is
// rebuilt from all of them.
void SdlInput::PadAxis(const SDL_ControllerAxisEvent& axis) {
    const float trigger = std::clamp(static_cast<float>(axis.value) / 32767.0f, 0.0f, 1.0f);
    switch (axis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            padStickX_ = DeadZone(axis.value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            padStickY_ = -DeadZone(axis.value);  // SDL's stick y points down
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            padRightX_ = DeadZone(axis.value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            padThrottle_ = trigger;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            padReverse_ = trigger;
            break;
        default:
            return;
    }
    auto& pad = axes_[Pad];
    pad[AxisIndex(InputAxis::Steer)] = padStickX_;
    pad[AxisIndex(InputAxis::WalkX)] = padStickX_;
    pad[AxisIndex(InputAxis::WalkY)] = padStickY_;
    // The triggers are subtracted first, then compared with the stick: right 1 and left 0.25 give
    // 0.75, which wins over a stick at 0.5 but loses to one at -1.
    pad[AxisIndex(InputAxis::Throttle)] = Stronger(padStickY_, padThrottle_ - padReverse_);
    pad[AxisIndex(InputAxis::LookX)] = padRightX_;
    Combine();
}

// An unplugged controller sends no more releases: whatever it held is let go now.
void SdlInput::PadRemoved(SDL_JoystickID which) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(which))
            SDL_GameControllerClose(pad);
    padStickX_ = padStickY_ = padRightX_ = padThrottle_ = padReverse_ = 0;
    axes_[Pad].fill(0);
    for (int k = 0; k < kKeyCodeCount; ++k)
        if (padKeys_[k]) {
            // Only keys marked in padKeys_ are released, so a key pressed on the keyboard stays
            // down.
            padKeys_[k] = false;
            SetKey(static_cast<KeyCode>(k), false);
        }
    // Needed even after the loop, since SetKey publishes nothing when the controller held no key.
    Combine();
}

void SdlInput::PadButton(const SDL_ControllerButtonEvent& button, bool down) {
    KeyCode key;
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_A:
            key = KeyCode::Space;
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            key = KeyCode::Escape;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            key = KeyCode::Return;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            key = KeyCode::E;
            break;
        default:
            return;
    }
    const int k = static_cast<int>(key);
    // Read before SetKey changes it. If Space is already held on the keyboard, pressing A leaves
    // padKeys_ false, and unplugging the controller does not release the keyboard's Space. A press
    // refused during a block is not marked either.
    const bool wasDown = keysDown_[k];
    SetKey(key, down);
    // The pad holds the key only when its own press went through.
    if (!down)
        padKeys_[k] = false;
    else if (!wasDown && keysDown_[k])
        padKeys_[k] = true;
}

}  // namespace platform::window
