#pragma once
// Settings and progress, read from and written to the preference store at every call (no
// cache, no save step), and the wait intervals timed routines share.

#include <cstdint>
#include <memory>

#include "platform/core/Routine.h"

class StaticVariables {
public:
    // The balance, read as the nearer bound when the stored value lies outside
    // 0..PrefsConstants::MaxCoins (a negative value reads 0). The setter stores as given.
    static int TotalCoins();
    static void TotalCoins(int value);
    // Adds `coins` (a negative amount takes away) to the balance, saturating at 0 and
    // PrefsConstants::MaxCoins instead of overflowing; stores the result and returns it.
    static int AddCoins(std::int64_t coins);
    static int CurrentLevel();
    static void CurrentLevel(int value);
    static int UnlockedLevels();
    static void UnlockedLevels(int value);
    static int Quality();
    static void Quality(int value);
    static int Control();
    static void Control(int value);
    static int CurrentPlayer();
    static void CurrentPlayer(int value);
    static int PlayerType();
    static void PlayerType(int value);
    static float Music();
    static void Music(float value);
    static float Sound();
    static void Sound(float value);
    static float Sensitivity();
    static void Sensitivity(float value);

    // Stored inverted: "FirstTime" holds 0 while this is true (so true when absent).
    static bool IsFirstTime();
    static void IsFirstTime(bool value);
    // Stored inverted: "AppOpen" holds 0 while this is true (so false when absent).
    static bool AppOpenShown();
    static void AppOpenShown(bool value);

    static void UnlockPlayer(int index);
    // True only when the stored value is exactly 1.
    static bool PlayerUnlocked(int index);
    static void UnlockVehicle(int index);
    static bool VehicleUnlocked(int index);

    // Shared waits, created with the class and reused by every routine that waits that long.
    static const platform::WaitForSecondsRealtime waitZeroThreeSecReal;
    static const platform::WaitForSecondsRealtime waitOneSecReal;
    static const platform::WaitForSeconds waitZeroFiveSec;
    static const platform::WaitForSeconds waitThreeSec;
    // Empty until the gameplay ad timer first runs; then kept for the rest of the process.
    static std::unique_ptr<platform::WaitForSeconds> waitGameplayAd;
};
