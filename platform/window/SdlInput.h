#pragma once
// The window's input: SDL events mapped onto the Input facade's source (axes and keys) and
// onto platform::UIEvents (pointers). A function of SDL_Event values, so tests feed events
// without a window. The app hands it every event it polls before stepping the frame.
//
// Pointers: the left mouse button is pointer 0, touch fingers are pointers 1..9. Window
// coordinates (y down) become screen pixels (origin lower-left, y up) of the device's
// screen size. UIEvents asks its interceptor (the ad overlay) first about every press.
//
// Keys: W/S or Up/Down drive (Throttle) and walk (WalkY); A/D or Left/Right steer and walk
// sideways (Steer, WalkX); Space brakes; Escape is the device back key; Return, LeftShift
// and E are passed through as keys. Key repeats are ignored.
//
// Steering scheme of the driving kit (VehicleSettings::MobileController, read through the
// source the front end sets with SteeringScheme: the kit sits above this layer; none reads
// 0), on the right mouse button held down:
//   0 touch buttons  the on-screen buttons, clicked or held with the mouse (no extra input)
//   1 tilt           the pointer's sideways offset from the window's centre tilts the phone:
//                    full lock at a quarter of the width
//   2 wheel          dragging sideways turns the wheel: full lock at 200 window units
//   3 joystick       dragging from the press point: sideways steers, up / down drives,
//                    full deflection at 100 window units
// A game controller (SDL's game-controller API): left stick steers and walks (its up / down
// also drives), right trigger throttles, left trigger reverses, A brakes (Space), B is back
// (Escape), right stick looks (LookX). Sticks have a dead zone of 0.15.
// Each axis takes the strongest of keys, mouse scheme and controller.

#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/input/InputSource.h"
#include "platform/math/Vector2.h"

namespace platform::window {

class SdlInput : public InputSource {
public:
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kWheelFullLock = 200.0f;
    static constexpr float kJoystickRange = 100.0f;

    // The window's client area in window units (mouse coordinates); the screen in pixels
    // is the device's (Device::ScreenWidth/Height).
    void WindowSize(int width, int height);
    // Where a right-button press reads the steering scheme (0..3).
    void SteeringScheme(std::function<int()> scheme);

    // Maps one event. Events of no interest are ignored.
    void Handle(const SDL_Event& event);
    // Start of frame: when a full-screen ad has just come up, everything held is let go,
    // as a phone hands the touches to the ad; while it is up every axis reads 0, and once
    // it has gone a stick or trigger still held counts again at once.
    void Poll(World& world) override;
    // Lets go of everything (focus lost, a new world): keys up, pointers up, axes 0.
    void ReleaseAll();

    // Window units (y down) to screen pixels (y up).
    Vector2 ToScreen(float windowX, float windowY) const;

private:
    enum Contributor { Keys, Mouse, Pad, kContributors };

    void Key(const SDL_KeyboardEvent& key, bool down);
    void SetKey(KeyCode key, bool down);
    void MouseButton(const SDL_MouseButtonEvent& button, bool down);
    void MouseMotion(const SDL_MouseMotionEvent& motion);
    void Finger(const SDL_TouchFingerEvent& finger);
    void PadAxis(const SDL_ControllerAxisEvent& axis);
    void PadButton(const SDL_ControllerButtonEvent& button, bool down);
    void PadRemoved(SDL_JoystickID which);
    void PointerDown(Vector2 screen, int pointer);
    void PointerMove(Vector2 screen, int pointer);
    void PointerUp(Vector2 screen, int pointer);
    void SchemeDrag(float windowX, float windowY);
    void UpdateKeyAxes();
    void Combine();
    Vector2 Screen() const;
    bool Blocked() const;

    int windowWidth_ = 1280;
    int windowHeight_ = 720;
    // Per axis, what each contributor asks for; the strongest wins.
    std::array<std::array<float, kInputAxisCount>, kContributors> axes_{};
    std::array<bool, kKeyCodeCount> keysDown_{};
    std::array<bool, kKeyCodeCount> padKeys_{};  // keys held through a controller's buttons
    // Which pointers this input has pressed.
    std::array<bool, 10> presses_{};
    std::array<int64_t, 9> fingers_{};  // finger id per pointer 1..9 (0: free)
    std::array<bool, 9> fingerUsed_{};
    bool wasBlocked_ = false;
    bool schemeHeld_ = false;
    int scheme_ = 0;
    std::function<int()> schemeSource_;
    Vector2 schemePress_;
    float padStickX_ = 0, padStickY_ = 0, padRightX_ = 0, padThrottle_ = 0, padReverse_ = 0;
};

}  // namespace platform::window
