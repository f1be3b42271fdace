#pragma once
// A list of calls set in scene data: (target, method, at most one constant argument),
// invoked in order. Targets are weak: a destroyed target is skipped. Code may also add
// plain listeners, run after the bound calls.

#include <functional>
#include <vector>

#include "platform/core/ClassInfo.h"

namespace platform {

struct CallbackEntry {
    Handle<Object> target;
    const MethodInfo* method = nullptr;
    CallArg arg;
};

class CallbackList {
public:
    // Runs every bound call, then every listener. A call may change the list: entries are
    // read by index, so removed ones are not called and added ones are.
    void Invoke() const;
    void Add(Handle<Object> target, const MethodInfo& method, CallArg arg = {});
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Clear() {
        entries_.clear();
        listeners_.clear();
    }
    size_t Count() const { return entries_.size() + listeners_.size(); }
    const std::vector<CallbackEntry>& Entries() const { return entries_; }

private:
    std::vector<CallbackEntry> entries_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace platform
