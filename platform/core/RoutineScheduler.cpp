#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <new>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Coroutine frames come from size-classed free lists, so starting routines in a busy
// scene does not touch the general heap once the pool has warmed up.
namespace {
struct FramePool {
    static constexpr std::array<size_t, 7> kSizes{64, 128, 256, 512, 1024, 2048, 4096};
    struct FreeNode {
        FreeNode* next;
    };
    // Frames made ready when the pool is first used (at start-up), so the first routines of
    // a kind started in play take a ready frame; more are still made when these run out.
    static constexpr std::array<size_t, kSizes.size()> kReady{64, 64, 32, 32, 16, 8, 4};
    std::array<FreeNode*, kSizes.size()> heads{};

    FramePool() {
        for (size_t c = 0; c < kSizes.size(); ++c)
            for (size_t i = 0; i < kReady[c]; ++i) {
                auto* n = static_cast<FreeNode*>(::operator new(kSizes[c]));
                n->next = heads[c];
                heads[c] = n;
            }
    }

    static int ClassOf(size_t size) {
        for (size_t i = 0; i < kSizes.size(); ++i)
            if (size <= kSizes[i]) return static_cast<int>(i);
        return -1;
    }
    void* Allocate(size_t size) {
        int c = ClassOf(size);
        if (c < 0) return ::operator new(size);
        if (FreeNode* n = heads[c]) {
            heads[c] = n->next;
            return n;
        }
        return ::operator new(kSizes[c]);
    }
    void Free(void* p, size_t size) {
        int c = ClassOf(size);
        if (c < 0) return ::operator delete(p);
        auto* n = static_cast<FreeNode*>(p);
        n->next = heads[c];
        heads[c] = n;
    }
    ~FramePool() {
        for (FreeNode* head : heads)
            while (head) {
                FreeNode* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return Pool().Allocate(size);
}
void Routine::promise_type::operator delete(void* p, std::size_t size) {
    Pool().Free(p, size);
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, uint64_t frame) {
    Routine::CoHandle co = routine.Release();
    if (!co) return {};
    uint32_t slot;
    if (free_.empty()) {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    Slot& s = slots_[slot];
    s.coroutine = co;
    s.owner = &owner;
    s.live = true;
    s.stopRequested = false;
    co.promise().wait = {WaitKind::None, frame, 0, nullptr, {}};
    order_.push_back(slot);
    ++running_;
    ++owner.routineCount_;
    RoutineHandle handle{slot, s.generation};
    Resume(slot);
    return IsRunning(handle) ? handle : RoutineHandle{};
}

bool RoutineScheduler::IsRunning(RoutineHandle r) const {
    if (r.IsEmpty() || r.slot >= slots_.size()) return false;
    const Slot& s = slots_[r.slot];
    return s.live && !s.stopRequested && s.generation == r.generation;
}

void RoutineScheduler::Stop(RoutineHandle r) {
    if (!IsRunning(r)) return;
    Slot& s = slots_[r.slot];
    if (s.executing) {
        s.stopRequested = true;  // ends when it next suspends
        return;
    }
    Finish(r.slot);
}

void RoutineScheduler::StopAll(const Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (size_t i = 0; i < order_.size(); ++i) {
        uint32_t slot = order_[i];
        Slot& s = slots_[slot];
        if (!s.live || s.owner != &owner) continue;
        if (s.executing)
            s.stopRequested = true;
        else
            Finish(slot);
    }
}

void RoutineScheduler::StopEverything() {
    for (size_t i = 0; i < order_.size(); ++i)
        if (slots_[order_[i]].live) Finish(order_[i]);
    order_.clear();
    free_.insert(free_.end(), retired_.begin(), retired_.end());
    retired_.clear();
}

bool RoutineScheduler::Ready(const WaitState& w, uint64_t frame, double gameTime,
                             double realTime) const {
    // A wait never completes in the frame it began. Clock waits allow a microsecond of
    // rounding so that 120 frames of 1/60 s reach a 2 s target.
    constexpr double kEpsilon = 1e-6;
    if (frame <= w.frame) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::GameTime:
            return gameTime + kEpsilon >= w.until;
        case WaitKind::RealTime:
            return realTime + kEpsilon >= w.until;
        case WaitKind::Operation:
            return w.operation->IsDone();
        case WaitKind::Routine:
            return !IsRunning(w.routine);
    }
    return true;
}

void RoutineScheduler::ResumeDue(uint64_t frame, double gameTime, double realTime) {
    // Routines started during this phase already ran to their first wait; they are past
    // the snapshot and wait for the next frame.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t slot = order_[i];
        Slot& s = slots_[slot];
        if (!s.live || s.executing) continue;
        if (Ready(s.coroutine.promise().wait, frame, gameTime, realTime)) Resume(slot);
    }
    if (needsCompaction_) {
        order_.erase(std::remove_if(order_.begin(), order_.end(),
                                    [this](uint32_t slot) { return !slots_[slot].live; }),
                     order_.end());
        free_.insert(free_.end(), retired_.begin(), retired_.end());
        retired_.clear();
        needsCompaction_ = false;
    }
}

void RoutineScheduler::Resume(uint32_t slot) {
    Routine::CoHandle co = slots_[slot].coroutine;
    slots_[slot].executing = true;
    co.resume();
    Slot& s = slots_[slot];  // the slot table may have grown while the routine ran
    s.executing = false;
    if (co.done()) {
        if (auto error = co.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "routine of %s ended by an exception: %s\n",
                             s.owner->Class().name.c_str(), e.what());
            } catch (...) {
                std::fprintf(stderr, "routine of %s ended by an exception\n",
                             s.owner->Class().name.c_str());
            }
        }
        Finish(slot);
    } else if (s.stopRequested) {
        Finish(slot);
    }
}

void RoutineScheduler::Finish(uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.live) return;
    s.live = false;
    --s.owner->routineCount_;
    s.owner = nullptr;
    Routine::CoHandle co = s.coroutine;
    s.coroutine = {};
    if (++s.generation == 0) s.generation = 1;
    retired_.push_back(slot);  // reusable once order_ no longer lists it
    --running_;
    needsCompaction_ = true;
    co.destroy();
}

}  // namespace platform
