#pragma once
// The game's random numbers, drawn from one run seed so a recorded session replays with the
// same draws. The run seed is picked at random at start-up unless set (a replay sets the
// recorded one). Each use keeps a stream of its own, seeded from the run seed and the
// stream's salt, so one use drawing more does not shift another's draws. Main thread only.

#include <cstdint>
#include <random>

namespace platform {

class SeededRandom {
public:
    // The run seed: set, or drawn from the system's random device on first use.
    static uint64_t RunSeed();
    // Every stream starts over from `seed`.
    static void SetRunSeed(uint64_t seed);
    // Counts SetRunSeed calls (and the first pick): a stream restarts when it changes.
    static uint64_t Generation();
};

class RandomStream {
public:
    explicit RandomStream(uint32_t salt) : salt_(salt) {}
    // The engine, restarted from the run seed whenever the run seed has changed.
    std::mt19937& Engine();
    // This stream alone from `seed`, until the run seed changes (tests).
    void Seed(uint32_t seed);

private:
    uint32_t salt_;
    uint64_t generation_ = 0;  // 0: never seeded
    std::mt19937 engine_;
};

}  // namespace platform
