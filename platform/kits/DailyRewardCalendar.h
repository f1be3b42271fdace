#pragma once
// The rules of a daily-reward calendar of `days` prizes, apart from any scene: which day can
// be claimed at a given wall-clock time, how long until the next one, and which days of the
// running round are claimed already.
//
// - Nothing claimed yet: day 1 is due.
// - A claim makes the next day due once 24 hours have passed since it; after the last day
//   the round starts again at day 1.
// - Two or more whole days (48 hours) without a claim restart the round at day 1.
// - A claim time later than now (the device clock was moved back) is taken as a claim made
//   now (Normalize), so the calendar never locks for good.

#include <cstdint>

namespace platform::kits {

struct DailyRewardState {
    int claimedDay = 0;     // the day of the last claim, 1-based; 0 = never claimed
    int64_t lastClaim = 0;  // wall-clock seconds of the last claim
};

class DailyRewardCalendar {
public:
    static constexpr int64_t kDaySeconds = 24 * 60 * 60;

    // The day that can be claimed now (1..days), or 0 when none is due.
    static int DueDay(const DailyRewardState& state, int days, int64_t now);
    // Seconds until a day is due: 0 when one is due now.
    static int64_t SecondsUntilNext(const DailyRewardState& state, int days, int64_t now);
    // Days of the running round already claimed: days 1..this show as claimed.
    static int ClaimedInRound(const DailyRewardState& state, int days, int64_t now);
    // Takes a claim time in the future as a claim made now; true when it changed the state.
    static bool Normalize(DailyRewardState& state, int64_t now);
    // The state after claiming `day` at `now`.
    static DailyRewardState Claimed(int day, int64_t now);
};

}  // namespace platform::kits
