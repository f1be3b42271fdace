/*
 * Checks the StaticVariables accessors against the preference store beneath them, mostly by
 * writing through one side and reading through the other, which pins down the key names, the value
 * types and the encodings. The store is shared by the whole process, so the fixture replaces it
 * around each test. Plain setters store what they are given; for coins the range is applied when
 * the value is read and when coins are added. The table of adds comes from CoinCases.h, so other
 * coin paths can be held to the same results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Preferences.h"
#include "tests/core/CoinCases.h"

using platform::Preferences;
using PrefsConstants::MaxCoins;

namespace {
// The store is replaced after a test as well as before it, so values left here do not reach tests
// of other fixtures in the same program.
class StaticVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { platform::InstallPreferences(nullptr); }  // a fresh, empty store
    void TearDown() override { platform::InstallPreferences(nullptr); }
};
}  // namespace

TEST_F(StaticVariablesTest, FreshInstallReadsTheDefaults) {
    EXPECT_EQ(StaticVariables::TotalCoins(), 0);
    EXPECT_EQ(StaticVariables::CurrentLevel(), 0);
    EXPECT_EQ(StaticVariables::UnlockedLevels(), 1);
    EXPECT_FLOAT_EQ(StaticVariables::Music(), 0.4f);
    EXPECT_FLOAT_EQ(StaticVariables::Sound(), 1.0f);
    EXPECT_FLOAT_EQ(StaticVariables::Sensitivity(), 1.0f);
    EXPECT_EQ(StaticVariables::Quality(), 1);
    EXPECT_EQ(StaticVariables::Control(), 0);
    EXPECT_EQ(StaticVariables::CurrentPlayer(), 0);
    EXPECT_EQ(StaticVariables::PlayerType(), 0);
    EXPECT_TRUE(StaticVariables::IsFirstTime());
    EXPECT_FALSE(StaticVariables::AppOpenShown());
    // Both loops run over the full counts, so no player or vehicle starts out unlocked, not even
    // the first.
    for (int i = 0; i < PrefsConstants::TotalPlayers; ++i)
        EXPECT_FALSE(StaticVariables::PlayerUnlocked(i));
    for (int i = 0; i < PrefsConstants::TotalVehicles; ++i)
        EXPECT_FALSE(StaticVariables::VehicleUnlocked(i));
    // Reading stores nothing.
    EXPECT_FALSE(Preferences().HasKey("Coins"));
}

TEST_F(StaticVariablesTest, PropertiesWriteTheirKeysUnchanged) {
    // Each property is a pair of overloads under one name, and the type of this pointer selects
    // the one that takes an int.
    struct IntCase {
        void (*set)(int);
        const char* key;
    };
    const IntCase ints[] = {
        {StaticVariables::TotalCoins, "Coins"},
        {StaticVariables::CurrentLevel, "SelectedLevel"},
        {StaticVariables::UnlockedLevels, "UnlockedLevels"},
        {StaticVariables::Quality, "Quality"},
        {StaticVariables::Control, "Control"},
        {StaticVariables::CurrentPlayer, "CurrentPlayer"},
        {StaticVariables::PlayerType, "PlayerType"},
    };
    int value = -3;  // no validation on write: negative values are stored as given
    for (const IntCase& c : ints) {
        c.set(value);
        // The fallback 12345 is none of the values written, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(Preferences().GetInt(c.key, 12345), value) << c.key;
        // Each key gets its own number, from -3 up to 3, so two properties with their keys swapped
        // would be noticed.
        ++value;
    }
    StaticVariables::Music(0.25f);
    StaticVariables::Sound(0.0f);
    StaticVariables::Sensitivity(1.75f);
    // Exact comparison works because 0.25, 0 and 1.75 have exact binary forms.
    EXPECT_EQ(Preferences().GetFloat("Music", -1), 0.25f);
    EXPECT_EQ(Preferences().GetFloat("Sound", -1), 0.0f);
    EXPECT_EQ(Preferences().GetFloat("Sensitivity", -1), 1.75f);
    // A stored zero counts as a value: it must not fall back to the default of 1.
    EXPECT_EQ(StaticVariables::Sound(), 0.0f);
}

// Both flags use 0 for true but differ when the key is missing: a fresh store reads as first time,
// yet as not shown. The raw reads use -1 as fallback, which neither setter writes.
TEST_F(StaticVariablesTest, InvertedBoolsStoreZeroForTrue) {
    StaticVariables::IsFirstTime(false);
    EXPECT_EQ(Preferences().GetInt("FirstTime", -1), 1);
    EXPECT_FALSE(StaticVariables::IsFirstTime());
    StaticVariables::IsFirstTime(true);
    EXPECT_EQ(Preferences().GetInt("FirstTime", -1), 0);
    StaticVariables::AppOpenShown(true);
    EXPECT_EQ(Preferences().GetInt("AppOpen", -1), 0);
    EXPECT_TRUE(StaticVariables::AppOpenShown());
    StaticVariables::AppOpenShown(false);
    EXPECT_EQ(Preferences().GetInt("AppOpen", -1), 1);
    // Any value but 0 reads as not first time / not shown.
    Preferences().SetInt("FirstTime", 7);
    EXPECT_FALSE(StaticVariables::IsFirstTime());
}

TEST_F(StaticVariablesTest, IndexedKeysAreExactlyOneToUnlock) {
    // Twelve is chosen because its key begins with the whole key of player 1, so matching by
    // prefix would unlock both.
    StaticVariables::UnlockPlayer(12);
    EXPECT_EQ(Preferences().GetInt("PlayerUnlocked12", 0), 1);
    EXPECT_TRUE(StaticVariables::PlayerUnlocked(12));
    EXPECT_FALSE(StaticVariables::PlayerUnlocked(1));  // "PlayerUnlocked1" is another key
    StaticVariables::UnlockVehicle(3);
    EXPECT_EQ(Preferences().GetInt("VehicleUnlocked3", 0), 1);
    EXPECT_TRUE(StaticVariables::VehicleUnlocked(3));
    // Only exactly 1 unlocks; another non-zero number does not.
    Preferences().SetInt("PlayerUnlocked3", 2);
    EXPECT_FALSE(StaticVariables::PlayerUnlocked(3));
    Preferences().SetFloat("VehicleUnlocked2", 1.0f);  // the right value with the wrong type
    EXPECT_FALSE(StaticVariables::VehicleUnlocked(2));
}

TEST_F(StaticVariablesTest, SharedWaitsHaveTheirIntervals) {
    EXPECT_FLOAT_EQ(StaticVariables::waitZeroThreeSecReal.Seconds(), 0.3f);
    EXPECT_FLOAT_EQ(StaticVariables::waitOneSecReal.Seconds(), 1.0f);
    EXPECT_FLOAT_EQ(StaticVariables::waitZeroFiveSec.Seconds(), 0.5f);
    EXPECT_FLOAT_EQ(StaticVariables::waitThreeSec.Seconds(), 3.0f);
}

TEST_F(StaticVariablesTest, StoredCoinsOutsideTheRangeReadAsTheNearerBound) {
    // The rows take both bounds, one step beyond each, and the extremes of int.
    const struct {
        int stored, read;
    } cases[] = {
        {0, 0},  {350, 350},   {MaxCoins, MaxCoins}, {MaxCoins + 1, MaxCoins}, {INT_MAX, MaxCoins},
        {-1, 0}, {INT_MIN, 0},
    };
    for (const auto& c : cases) {
        Preferences().SetInt("Coins", c.stored);
        EXPECT_EQ(StaticVariables::TotalCoins(), c.read) << c.stored;
        EXPECT_EQ(Preferences().GetInt("Coins", 12345), c.stored);  // reading stores nothing
    }
}

TEST_F(StaticVariablesTest, AddingCoinsSaturatesAtBothEnds) {
    // The stored value is brought into range before the add: -40 counts as 0 and ends at 100, not
    // 60. Just under the cap, 30 short of it, an add of 100 stops at the cap.
    for (const cointest::CoinCase& c : cointest::kAddCases) {
        Preferences().SetInt("Coins", c.stored);
        EXPECT_EQ(StaticVariables::AddCoins(cointest::kAdd), c.expected) << c.name;
        EXPECT_EQ(Preferences().GetInt("Coins", -1), c.expected) << c.name;
    }
    // The largest 64-bit amount: added plainly to a balance of 5 it would overflow, so the limit
    // has to hold without forming that sum.
    constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
    // INT_MAX with -1 gives MaxCoins - 1, which shows the stored value is capped first and the
    // amount then taken from the cap. The amount -kHuge - 1 is the lowest 64-bit value, whose
    // negation does not fit the type. Taking away more than is there, as with 10 and -11, ends at
    // 0.
    const struct {
        int stored;
        int64_t add;
        int expected;
    } cases[] = {
        {0, INT_MAX, MaxCoins},
        {MaxCoins, INT_MAX, MaxCoins},
        {5, kHuge, MaxCoins},
        {350, -350, 0},
        {10, -11, 0},
        {MaxCoins, INT_MIN, 0},
        {MaxCoins, -kHuge - 1, 0},
        {INT_MAX, -1, MaxCoins - 1},
        {-5, -5, 0},
        {MaxCoins, -MaxCoins, 0},
        {700, -250, 450},  // a purchase: the price taken away
    };
    for (const auto& c : cases) {
        // The balance is written straight into the store, since some rows need values outside the
        // coin range.
        Preferences().SetInt("Coins", c.stored);
        EXPECT_EQ(StaticVariables::AddCoins(c.add), c.expected) << c.stored << " + " << c.add;
        // The balance read afterwards must agree with the one AddCoins returned, so the result was
        // stored and not only computed.
        EXPECT_EQ(StaticVariables::TotalCoins(), c.expected);
    }
}
