#pragma once
// Scheduled calls of argument-free methods by name, on game time. Internal to World;
// components reach it through Component::Invoke and friends.

#include <vector>

#include "platform/core/ClassInfo.h"

namespace platform {

class Component;

class InvokeScheduler {
public:
    // period < 0: once. The call is due at `now + delay`, and runs at the first
    // scheduled-call phase that has reached it and began after this call.
    void Schedule(Component& target, const MethodInfo& method, double now, float delay,
                  float period);
    void Cancel(const Component& target, const MethodInfo* method);  // null: every method
    bool IsScheduled(const Component& target, const MethodInfo* method) const;
    // The scheduled-call phase of a frame.
    void RunDue(double now);
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Handle<Component> target;
        const MethodInfo* method;
        double due;
        float period;
        bool cancelled;
        bool inPhase;  // scheduled during the phase itself: waits for the next frame
    };
    std::vector<Entry> entries_;
    bool running_ = false;
};

}  // namespace platform
