#pragma once
// Runs the timed routines of one world: starts them, resumes those whose wait is over
// once per frame in start order, and stops them with their owner. Internal to World.

#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class RoutineScheduler {
public:
    ~RoutineScheduler();
    // Runs the routine up to its first wait; empty handle when it ended at once.
    RoutineHandle Start(Component& owner, Routine routine, uint64_t frame);
    void Stop(RoutineHandle routine);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineHandle routine) const;
    // The routine phase of a frame: resumes every routine whose wait is over.
    void ResumeDue(uint64_t frame, double gameTime, double realTime);
    size_t RunningCount() const { return running_; }
    void StopEverything();

private:
    struct Slot {
        Routine::CoHandle coroutine;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool live = false;
        bool executing = false;
        bool stopRequested = false;
    };
    bool Ready(const WaitState& w, uint64_t frame, double gameTime, double realTime) const;
    void Resume(uint32_t slot);  // one resume; ends the routine when it finished or was stopped
    void Finish(uint32_t slot);

    std::vector<Slot> slots_;
    std::vector<uint32_t>
        order_;  // live slots in start order; ended ones compacted after each phase
    std::vector<uint32_t> free_;
    std::vector<uint32_t> retired_;
    size_t running_ = 0;
    bool needsCompaction_ = false;
};

}  // namespace platform
