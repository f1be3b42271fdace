#include "platform/core/Tweener.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Guarded.h"

namespace platform {

TweenId Tweener::Add(Tween t) {
    t.id = nextId_++;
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
    return Add({.kind = Kind::Integer,
                .ignoreTimeScale = ignoreTimeScale,
                .target = target,
                .from = static_cast<float>(from),
                .to = static_cast<float>(to),
                .duration = duration,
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
                const int target =
                    done ? static_cast<int>(t->to)
                         : static_cast<int>(std::lround(t->from + (t->to - t->from) * k));
                const int dir = target > t->lastInt ? 1 : -1;
                while (t->lastInt != target && !t->dead) {
                    t->lastInt += dir;
                    if (t->step) Guarded(nullptr, "tween.step", [&] { t->step(t->lastInt); });
                }
                break;
            }
            case Kind::Delay:
                break;
        }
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
