/*
 * Holds one process-wide override for the system clock: Set and Advance turn it on, UseSystemClock
 * turns it off, and Now chooses between the two on each call.
 */
#include "platform/core/WallClock.h"

#include <chrono>

namespace platform {

namespace {
bool gSet = false;
int64_t gTime = 0;

int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int64_t WallClock::Now() {
    return gSet ? gTime : SystemNow();
}

void WallClock::Set(int64_t secondsSinceEpoch) {
    gSet = true;
    gTime = secondsSinceEpoch;
}

void WallClock::Advance(int64_t seconds) {
    Set(Now() + seconds);
}

void WallClock::UseSystemClock() {
    gSet = false;
}

bool WallClock::IsSet() {
    return gSet;
}

}  // namespace platform
