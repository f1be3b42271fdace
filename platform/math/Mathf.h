#pragma once
// Scalar helpers the game's behaviours use every frame: clamping, interpolation, angles and
// smoothing. All inline, no state, no allocation. Angles are in degrees unless a name says not.

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

namespace platform {

inline constexpr float Deg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float Rad2Deg = 180.0f / std::numbers::pi_v<float>;

// value limited to [min, max]. The bounds take the value's type, so Clamp(speed, 0, 1) is a
// float clamp and Clamp(index, 0, count - 1) an int one.
template <class T>
requires std::is_arithmetic_v<T>
constexpr T Clamp(T value, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    return value < min ? min : (max < value ? max : value);
}

constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

// a at t = 0, b at t = 1; t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// current moved towards target by at most maxDelta, never past it.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if ((target > current ? target - current : current - target) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// True when a and b differ by less than a millionth of the larger magnitude; near zero that
// leaves only denormal noise, so Approximately(0, 1e-7f) is false.
inline bool Approximately(float a, float b) {
    const float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)),
                                      std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(b - a) < tolerance;
}

// t wrapped into [0, length) for length > 0: Repeat(-30, 360) == 330, Repeat(720, 360) == 0.
inline float Repeat(float t, float length) {
    const float r = t - std::floor(t / length) * length;
    // Rounding can land a tiny negative t exactly on length; that is the start of the range.
    return r >= length || r < 0 ? 0.0f : r;
}

// The shortest signed turn from current to target, in (-180, 180]: DeltaAngle(350, 10) == 20.
inline float DeltaAngle(float current, float target) {
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

// Critically damped approach of current to target that reaches it in about smoothTime
// seconds without overshooting. velocity is the caller's state, kept between calls (start it
// at 0). deltaTime is the frame's game time; 0 leaves both current and velocity as they are.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity()) {
    // The exponential decay exp(-omega * dt) by its Taylor series, as Game Programming Gems 4
    // has it: stable for any frame time.
    smoothTime = std::fmax(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float reachable = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = reachable + (change + temp) * decay;
    // Arriving past the target stops on it.
    if ((target - current > 0.0f) == (output > target) && deltaTime > 0.0f) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace platform
