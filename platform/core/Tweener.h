#pragma once
// Value tweens: a float driven from a start to an end value over a duration, an integer
// counted from a to b with a callback per step, and delayed calls. Game time unless told
// to ignore the time scale. A tween bound to a target object ends quietly, without its
// completion callback, once that target is gone. Internal to World; reached through
// World::Tweens().

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"

namespace platform {

struct TweenId {
    uint32_t value = 0;  // 0 = none
    bool IsEmpty() const { return value == 0; }
};

class Tweener {
public:
    // Calls `apply` every frame with the value from `from` to `to` (linear), ending on `to`
    // exactly, then `onComplete`.
    TweenId Float(Handle<Object> target, float from, float to, float duration,
                  std::function<void(float)> apply, std::function<void()> onComplete = {},
                  bool ignoreTimeScale = false);
    // Counts from `from` to `to` over the duration; `onStep` gets each new value, ending on
    // `to` exactly; then `onComplete`. A count of up to kMaxIntegerSteps values reports every
    // one of them, even when it moves by more than one in a frame; a longer one reports
    // every n-th value (n = the distance over kMaxIntegerSteps, rounded up) and then `to`,
    // so no count makes more than kMaxIntegerSteps step calls, however far it goes.
    static constexpr int64_t kMaxIntegerSteps = 1000;
    TweenId Integer(Handle<Object> target, int from, int to, float duration,
                    std::function<void(int)> onStep, std::function<void()> onComplete = {},
                    bool ignoreTimeScale = false);
    // Runs `call` once after `delay` seconds.
    TweenId DelayedCall(Handle<Object> target, float delay, std::function<void()> call,
                        bool ignoreTimeScale = false);
    // Ends a tween now; its completion callback does not run.
    void Kill(TweenId id);
    void KillAll(Handle<Object> target);
    bool IsActive(TweenId id) const;
    // The tween phase of a frame.
    void Advance(float deltaTime, float unscaledDeltaTime);
    size_t Count() const { return tweens_.size(); }

private:
    enum class Kind : uint8_t { Float, Integer, Delay };
    struct Tween {
        uint32_t id = 0;
        Kind kind = Kind::Delay;
        bool hasTarget = false;
        bool ignoreTimeScale = false;
        bool dead = false;
        Handle<Object> target;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        // The integer count, kept whole: a float would round values past 2^24.
        int64_t fromInt = 0, toInt = 0, stride = 1, lastInt = 0;
        std::function<void(float)> apply = nullptr;
        std::function<void(int)> step = nullptr;
        std::function<void()> complete = nullptr;
    };
    TweenId Add(Tween t);

    std::vector<Tween> tweens_;
    std::vector<Tween> incoming_;  // added during Advance
    uint32_t nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace platform
