#pragma once
// Calendar time, for what follows the player's days rather than the game's clocks (the daily
// reward). Seconds since the Unix epoch, UTC. It reads the system clock unless a test has
// set it; a set clock stands still until it is set or advanced again. Main thread only.

#include <cstdint>

namespace platform {

class WallClock {
public:
    // The current time: the set time, or the system clock.
    static int64_t Now();
    // Fixes the clock at `secondsSinceEpoch` until the next Set, Advance or UseSystemClock.
    static void Set(int64_t secondsSinceEpoch);
    // Moves the clock on by `seconds` (back when negative); a running clock is fixed at the
    // moved time.
    static void Advance(int64_t seconds);
    // Back to the system clock.
    static void UseSystemClock();
    static bool IsSet();
};

}  // namespace platform
