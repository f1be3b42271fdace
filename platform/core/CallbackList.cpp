/*
 * Calls bound methods on the weak targets that still resolve, then the plain listeners, both in
 * the order they were added.
 */
#include "platform/core/CallbackList.h"

namespace platform {

void CallbackList::Invoke() const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const CallbackEntry& e = entries_[i];
        if (Object* target = e.target.Get()) e.method->invoke(*target, e.arg);
    }
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i]) listeners_[i]();
}

// The entry keeps the method's address, so that record must outlive the list.
void CallbackList::Add(Handle<Object> target, const MethodInfo& method, CallArg arg) {
    entries_.push_back({target, &method, std::move(arg)});
}

}  // namespace platform
