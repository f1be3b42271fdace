#pragma once
// Balances at and beyond the ends of the coin range, shared by every path that adds coins
// (the daily prize, a level's reward, the rewarded coins, the top bar's count-up): each adds
// kAdd to a store holding `stored` and must leave `expected`. Adds saturate at
// PrefsConstants::MaxCoins, and a stored value outside 0..MaxCoins reads as the nearer bound.

#include <climits>

#include "core/PrefsConstants.h"

namespace cointest {

// The day-1 prize of the packaged calendar, the top bar's rewarded coins.
inline constexpr int kAdd = 100;

struct CoinCase {
    const char* name;
    int stored;    // what the store holds under "Coins" before the add
    int expected;  // the balance after adding kAdd, stored and shown
};

inline constexpr CoinCase kAddCases[] = {
    {"an ordinary balance", 250, 350},
    {"just under the cap", PrefsConstants::MaxCoins - 30, PrefsConstants::MaxCoins},
    {"at the cap", PrefsConstants::MaxCoins, PrefsConstants::MaxCoins},
    {"stored INT_MAX", INT_MAX, PrefsConstants::MaxCoins},
    {"stored negative", -40, kAdd},
    {"stored INT_MIN", INT_MIN, kAdd},
};

}  // namespace cointest
