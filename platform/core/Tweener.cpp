/*
 * Runs three kinds of tween through one record type: the public calls fill a Tween, Add gives it
 * an id and queues it, and Advance moves its time on, calls back and sweeps out the finished ones.
 * Ending a tween only marks it dead. The erase waits until the walk in Advance is over, so a
 * callback may kill tweens, its own included. Tweens added by a callback wait in a second list,
 * merged after the sweep.
 */
#include "platform/core/Tweener.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Guarded.h"

namespace platform {

TweenId Tweener::Add(Tween t) {
    t.id = nextId_++;
    // After the counter wraps, 0 is skipped because it means no tween.
    if (nextId_ == 0) nextId_ = 1;
    t.hasTarget = !t.target.IsEmpty();
    t.dead = false;
    t.elapsed = 0;
    const TweenId id{t.id};
    // A callback running inside Advance must not move the tween it belongs to.
    (advancing_ ? incoming_ : tweens_).push_back(std::move(t));
    return id;
}

TweenId Tweener::Float(Handle<Object> target, float from, float to, float duration,
                       std::function<void(float)> apply, std::function<void()> onComplete,
                       bool ignoreTimeScale) {
    return Add({.kind = Kind::Float,
                .ignoreTimeScale = ignoreTimeScale,
                .target = target,
                .from = from,
                .to = to,
                .duration = duration,
                .apply = std::move(apply),
                .complete = std::move(onComplete)});
}

TweenId Tweener::Integer(Handle<Object> target, int from, int to, float duration,
                         std::function<void(int)> onStep, std::function<void()> onComplete,
                         bool ignoreTimeScale) {
    // Widened before subtracting, as the distance between two ints may not fit an int. The stride
    // below rounds up: a distance of 2500 gives (2500 + 999) / 1000 = 3, one of 1000 or less gives
    // 1.
    const int64_t distance = std::abs(int64_t{to} - int64_t{from});
    return Add(
        {.kind = Kind::Integer,
         .ignoreTimeScale = ignoreTimeScale,
         .target = target,
         .duration = duration,
         .fromInt = from,
         .toInt = to,
         .stride = std::max<int64_t>(1, (distance + kMaxIntegerSteps - 1) / kMaxIntegerSteps),
         .lastInt = from,
         .step = std::move(onStep),
         .complete = std::move(onComplete)});
}

TweenId Tweener::DelayedCall(Handle<Object> target, float delay, std::function<void()> call,
                             bool ignoreTimeScale) {
    return Add({.kind = Kind::Delay,
                .ignoreTimeScale = ignoreTimeScale,
                .target = target,
                .duration = delay,
                .complete = std::move(call)});
}

void Tweener::Kill(TweenId id) {
    for (auto* list : {&tweens_, &incoming_})
        for (Tween& t : *list)
            if (t.id == id.value) t.dead = true;
}

void Tweener::KillAll(Handle<Object> target) {
    // Tweens made without a target are left alone, even when `target` is empty.
    for (auto* list : {&tweens_, &incoming_})
        for (Tween& t : *list)
            if (t.hasTarget && t.target == target) t.dead = true;
}

bool Tweener::IsActive(TweenId id) const {
    for (const auto* list : {&tweens_, &incoming_})
        for (const Tween& t : *list)
            if (t.id == id.value) return !t.dead;
    return false;
}

void Tweener::Advance(float deltaTime, float unscaledDeltaTime) {
    // Tweens started by a callback join the next frame.
    advancing_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = &tweens_[i];
        if (t->dead) continue;
        // An expired handle reads as absent, so hasTarget is what tells a lost target from one
        // never given.
        if (t->hasTarget && !t->target) {
            t->dead = true;
            continue;
        }
        t->elapsed += t->ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        const bool done = t->elapsed + 1e-6f >= t->duration;  // frame sums reach their end
        const float k = done || t->duration <= 0 ? 1.0f : t->elapsed / t->duration;
        switch (t->kind) {
            case Kind::Float: {
                const float v = done ? t->to : t->from + (t->to - t->from) * k;
                if (t->apply) Guarded(nullptr, "tween.apply", [&] { t->apply(v); });
                break;
            }
            case Kind::Integer: {
                // Where the count stands now, in 64 bits: the distance between two ints
                // may exceed an int.
                const int64_t span = t->toInt - t->fromInt;
                // Counting from 10 to 0 at k = 0.25, span is -10 and llround(-2.5) is -3, so now
                // is 7 and the loop below reports 9, 8 and 7.
                const int64_t now =
                    done ? t->toInt : t->fromInt + std::llround(static_cast<double>(span) * k);
                const int64_t dir = span < 0 ? -1 : 1;
                const auto report = [&](int64_t value) {
                    t->lastInt = value;
                    if (t->step)
                        Guarded(nullptr, "tween.step", [&] { t->step(static_cast<int>(value)); });
                };
                // Every stride-th value short of the end that the count has passed, then the
                // end itself once reached: at most kMaxIntegerSteps calls in all.
                for (int64_t next = t->lastInt + dir * t->stride;
                     !t->dead && (next - now) * dir <= 0 && (next - t->toInt) * dir < 0;
                     next += dir * t->stride)
                    report(next);
                // Rounding can bring the count to its end before the duration is over; the lastInt
                // test keeps the end from being reported again. A count with equal ends makes no
                // step call.
                if (!t->dead && now == t->toInt && t->lastInt != t->toInt) report(t->toInt);
                break;
            }
            case Kind::Delay:
                break;
        }
        // Tested again because apply or step may have killed the tween. It is marked dead before
        // the completion runs, so IsActive is already false inside that callback.
        if (done && !t->dead) {
            t->dead = true;
            if (t->complete) {
                auto complete = std::move(t->complete);
                Guarded(nullptr, "tween.complete", complete);
            }
        }
    }
    advancing_ = false;
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
        tweens_.end());
    for (Tween& t : incoming_) tweens_.push_back(std::move(t));
    incoming_.clear();
}

}  // namespace platform
