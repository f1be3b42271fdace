/*
 * Keeps pending calls in a vector and runs those that are due. Schedule appends, Cancel only
 * marks, and RunDue makes the calls and removes finished entries at its end. Indices therefore
 * stay steady while a called method schedules or cancels.
 */
#include "platform/core/InvokeScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Guarded.h"

namespace platform {

void InvokeScheduler::Schedule(Component& target, const MethodInfo& method, double now, float delay,
                               float period) {
    entries_.push_back({Handle<Component>(&target), &method, now + (delay > 0 ? delay : 0), period,
                        false, running_});
}

void InvokeScheduler::Cancel(const Component& target, const MethodInfo* method) {
    for (Entry& e : entries_)
        if (e.target == &target && (!method || e.method == method)) e.cancelled = true;
}

bool InvokeScheduler::IsScheduled(const Component& target, const MethodInfo* method) const {
    for (const Entry& e : entries_)
        if (!e.cancelled && e.target == &target && (!method || e.method == method)) return true;
    return false;
}

void InvokeScheduler::RunDue(double now) {
    constexpr double kEpsilon = 1e-6;  // see RoutineScheduler: frame sums reach their targets
    running_ = true;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // Read by index every time: a call may schedule more and move the vector.
        if (entries_[i].cancelled) continue;
        if (entries_[i].inPhase) {
            entries_[i].inPhase = false;
            continue;
        }
        // A repeating call catches up within one phase: with period 0.5, due 1.0 and `now` 2.1 it
        // runs for 1.0, 1.5 and 2.0 and is left due at 2.5.
        while (!entries_[i].cancelled && entries_[i].due <= now + kEpsilon) {
            Component* target = entries_[i].target.Get();
            if (!target) {
                entries_[i].cancelled = true;
                break;
            }
            const MethodInfo* method = entries_[i].method;
            // The entry is moved on before the call, so a method that throws is not run again for
            // the same due time, and IsScheduled asked inside a one-shot call no longer counts it.
            // A zero period lands beyond `now + kEpsilon`, which ends the loop.
            if (entries_[i].period < 0)
                entries_[i].cancelled = true;
            else if (entries_[i].period > 0)
                entries_[i].due += entries_[i].period;
            else
                entries_[i].due = now + 2 * kEpsilon;  // a zero period repeats once a frame
            Guarded(target, method->name.c_str(), [&] { method->invoke(*target, {}); });
        }
    }
    running_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.cancelled || !e.target; }),
                   entries_.end());
}

}  // namespace platform
