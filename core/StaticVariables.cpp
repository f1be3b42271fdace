/*
 * Maps typed properties onto preference keys: the overload without an argument reads a key, the
 * one with an argument writes it. Each getter passes the default that stands in for a key never
 * written, so an empty store gives no coins and one unlocked level. AddCoins builds on the balance
 * pair, and Quality also applies its setting after storing it. Unlock flags use one key per index,
 * built by IndexedKey. The wait objects at the end are separate from the store.
 */
#include "core/StaticVariables.h"

#include <algorithm>
#include <string>

#include "core/PrefsConstants.h"
#include "core/RenderQualityBinding.h"
#include "platform/prefs/Preferences.h"

using platform::Preferences;

namespace {
// Indexed keys append the index in plain decimal: "PlayerUnlocked12".
std::string IndexedKey(const char* prefix, int index) {
    // The std::string on the right makes this a concatenation; adding the bare int would only move
    // the pointer.
    return prefix + std::to_string(index);
}
}  // namespace

int StaticVariables::TotalCoins() {
    // Clamping on the read keeps the range AddCoins relies on, even after the setter has stored a
    // value outside it.
    return std::clamp(Preferences().GetInt(PrefsConstants::Coins, 0), 0, PrefsConstants::MaxCoins);
}
void StaticVariables::TotalCoins(int value) {
    Preferences().SetInt(PrefsConstants::Coins, value);
}
int StaticVariables::AddCoins(std::int64_t coins) {
    // The balance lies in 0..MaxCoins; with `coins` clamped to +-MaxCoins first, the sum
    // stays within +-2 MaxCoins, far from any overflow.
    constexpr std::int64_t kMax = PrefsConstants::MaxCoins;
    // The 64-bit operand widens the sum. With a balance of 30 and `coins` of -50 it is -20, which
    // the next line turns into 0.
    const std::int64_t sum = TotalCoins() + std::clamp(coins, -kMax, kMax);
    const int balance = static_cast<int>(std::clamp<std::int64_t>(sum, 0, kMax));
    TotalCoins(balance);
    return balance;
}
int StaticVariables::CurrentLevel() {
    return Preferences().GetInt(PrefsConstants::SelectedLevel, 0);
}
void StaticVariables::CurrentLevel(int value) {
    Preferences().SetInt(PrefsConstants::SelectedLevel, value);
}
int StaticVariables::UnlockedLevels() {
    return Preferences().GetInt(PrefsConstants::UnlockedLevels, 1);
}
void StaticVariables::UnlockedLevels(int value) {
    Preferences().SetInt(PrefsConstants::UnlockedLevels, value);
}
int StaticVariables::Quality() {
    return Preferences().GetInt(PrefsConstants::Quality, 1);
}
void StaticVariables::Quality(int value) {
    Preferences().SetInt(PrefsConstants::Quality, value);
    // Takes no argument, so the new value has to be in the store before this call.
    ApplyStoredRenderQuality();
}
int StaticVariables::Control() {
    return Preferences().GetInt(PrefsConstants::Control, 0);
}
void StaticVariables::Control(int value) {
    Preferences().SetInt(PrefsConstants::Control, value);
}
int StaticVariables::CurrentPlayer() {
    return Preferences().GetInt(PrefsConstants::CurrentPlayer, 0);
}
void StaticVariables::CurrentPlayer(int value) {
    Preferences().SetInt(PrefsConstants::CurrentPlayer, value);
}
int StaticVariables::PlayerType() {
    return Preferences().GetInt(PrefsConstants::PlayerType, 0);
}
void StaticVariables::PlayerType(int value) {
    Preferences().SetInt(PrefsConstants::PlayerType, value);
}
float StaticVariables::Music() {
    // Music starts at 0.4, Sound and Sensitivity at 1.0. None of the three is clamped, neither
    // when written nor when read.
    return Preferences().GetFloat(PrefsConstants::Music, 0.4f);
}
void StaticVariables::Music(float value) {
    Preferences().SetFloat(PrefsConstants::Music, value);
}
float StaticVariables::Sound() {
    return Preferences().GetFloat(PrefsConstants::Sound, 1.0f);
}
void StaticVariables::Sound(float value) {
    Preferences().SetFloat(PrefsConstants::Sound, value);
}
float StaticVariables::Sensitivity() {
    return Preferences().GetFloat(PrefsConstants::Sensitivity, 1.0f);
}
void StaticVariables::Sensitivity(float value) {
    Preferences().SetFloat(PrefsConstants::Sensitivity, value);
}

bool StaticVariables::IsFirstTime() {
    // IsFirstTime(false) stores 1, and any stored value other than 0 reads as false.
    return Preferences().GetInt(PrefsConstants::FirstTime, 0) == 0;
}
void StaticVariables::IsFirstTime(bool value) {
    Preferences().SetInt(PrefsConstants::FirstTime, value ? 0 : 1);
}
bool StaticVariables::AppOpenShown() {
    // The default of 1 differs from IsFirstTime's 0: both flags are true on 0, but this one has to
    // be false while its key is absent.
    return Preferences().GetInt(PrefsConstants::AppOpenShown, 1) == 0;
}
void StaticVariables::AppOpenShown(bool value) {
    Preferences().SetInt(PrefsConstants::AppOpenShown, value ? 0 : 1);
}

void StaticVariables::UnlockPlayer(int index) {
    // Unlocking again stores the same 1, so repeated calls change nothing.
    Preferences().SetInt(IndexedKey(PrefsConstants::PlayerUnlocked, index), 1);
}
bool StaticVariables::PlayerUnlocked(int index) {
    return Preferences().GetInt(IndexedKey(PrefsConstants::PlayerUnlocked, index), 0) == 1;
}
void StaticVariables::UnlockVehicle(int index) {
    Preferences().SetInt(IndexedKey(PrefsConstants::VehicleUnlocked, index), 1);
}
bool StaticVariables::VehicleUnlocked(int index) {
    // As with players, an absent key reads as locked.
    return Preferences().GetInt(IndexedKey(PrefsConstants::VehicleUnlocked, index), 0) == 1;
}

// Const because routines share them: a strike in AxeHandler awaits waitZeroFiveSec, the particle
// stop in FarmingBatches awaits waitThreeSec.
const platform::WaitForSecondsRealtime StaticVariables::waitZeroThreeSecReal{0.3f};
const platform::WaitForSecondsRealtime StaticVariables::waitOneSecReal{1.0f};
const platform::WaitForSeconds StaticVariables::waitZeroFiveSec{0.5f};
const platform::WaitForSeconds StaticVariables::waitThreeSec{3.0f};
// Not const like the others: it starts null, so it has to be filled before a routine awaits it.
std::unique_ptr<platform::WaitForSeconds> StaticVariables::waitGameplayAd;
