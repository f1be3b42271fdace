/*
 * Works only from the state, prize count and time passed in; it reads no clock and stores nothing.
 * DueDay holds the rule, and the other two queries start from its answer, so the three agree when
 * given the same arguments.
 */
#include "platform/kits/DailyRewardCalendar.h"

namespace platform::kits {

namespace {
constexpr int64_t kRestartSeconds = 2 * DailyRewardCalendar::kDaySeconds;

bool HasClaim(const DailyRewardState& state) {
    return state.claimedDay > 0;
}
}  // namespace

int DailyRewardCalendar::DueDay(const DailyRewardState& state, int days, int64_t now) {
    if (days <= 0) return 0;
    if (!HasClaim(state)) return 1;
    const int64_t elapsed = now - state.lastClaim;
    // With 7 prizes and day 3 claimed: 86399 seconds later nothing is due, from 86400 day 4 is,
    // and from 172800 day 1 again.
    if (elapsed < kDaySeconds) return 0;
    if (elapsed >= kRestartSeconds) return 1;
    // A stored day past the end (fewer prizes than before) also starts a new round.
    return state.claimedDay >= days ? 1 : state.claimedDay + 1;
}

int64_t DailyRewardCalendar::SecondsUntilNext(const DailyRewardState& state, int days,
                                              int64_t now) {
    if (DueDay(state, days, now) != 0 || days <= 0) return 0;
    // A claim time ahead of now counts as no time passed, which keeps the wait at 86400 seconds at
    // most.
    const int64_t elapsed = now < state.lastClaim ? 0 : now - state.lastClaim;
    return kDaySeconds - elapsed;
}

int DailyRewardCalendar::ClaimedInRound(const DailyRewardState& state, int days, int64_t now) {
    if (days <= 0 || !HasClaim(state)) return 0;
    const int due = DueDay(state, days, now);
    // When day 1 is due this gives 0, so a new round starts with no day marked.
    if (due != 0) return due - 1;
    return state.claimedDay > days ? days : state.claimedDay;
}

bool DailyRewardCalendar::Normalize(DailyRewardState& state, int64_t now) {
    if (!HasClaim(state) || state.lastClaim <= now) return false;
    state.lastClaim = now;
    return true;
}

DailyRewardState DailyRewardCalendar::Claimed(int day, int64_t now) {
    return {day, now};
}

}  // namespace platform::kits
