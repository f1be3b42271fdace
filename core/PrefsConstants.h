#pragma once
// Preference key names, scene names and catalogue sizes.

namespace PrefsConstants {

// Scenes, loaded by name.
inline constexpr const char* Splash = "Splash";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* CharacterSelection = "CharacterSelection";
inline constexpr const char* VehicleSelection = "VehicleSelection";
inline constexpr const char* Gameplay = "Gameplay";

// Catalogue sizes.
inline constexpr int TotalLevels = 12;
inline constexpr int TotalPlayers = 19;
inline constexpr int TotalVehicles = 4;

// The largest coin balance. Every add saturates here (and at 0); a stored "Coins" value
// outside 0..MaxCoins reads as the nearer bound. Nine digits fit the coin box, and the sum
// of two balances still fits an int.
inline constexpr int MaxCoins = 999'999'999;

// Preference keys.
inline constexpr const char* UserConsent = "UserConsent";
inline constexpr const char* AppOpenShown = "AppOpen";  // the stored key differs from the name
inline constexpr const char* FirstTime = "FirstTime";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* SelectedLevel = "SelectedLevel";
inline constexpr const char* UnlockedLevels = "UnlockedLevels";
inline constexpr const char* Music = "Music";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Sensitivity = "Sensitivity";
inline constexpr const char* Quality = "Quality";
inline constexpr const char* Control = "Control";
inline constexpr const char* CurrentPlayer = "CurrentPlayer";
inline constexpr const char* PlayerType = "PlayerType";
inline constexpr const char* PlayerUnlocked = "PlayerUnlocked";
inline constexpr const char* VehicleUnlocked = "VehicleUnlocked";
inline constexpr const char* CharacterWatchedVideos = "CharacterWatchedVideos";
inline constexpr const char* VehicleWatchedVideos = "VehicleWatchedVideos";

}  // namespace PrefsConstants
