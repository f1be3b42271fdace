/*
 * Keeps one claim state in memory and in the preference store, and turns it into what the panel,
 * its items and the pop-up show. DueDay reloads the state before it answers, and ShowPanel,
 * SecondsUntilNext, Claim and ClaimDue go through it, so they work from the stored values. Update
 * and Redraw use the state already in memory, and Update redraws only when the due day or the
 * remaining seconds differ from those last drawn. The rules about time sit in DailyRewardCalendar;
 * this code gives it the clock and the prize count, and saves what it changes.
 */
#include "platform/kits/DailyReward.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/core/WallClock.h"
#include "platform/core/World.h"
#include "platform/kits/DailyRewardItem.h"
#include "platform/prefs/Preferences.h"

namespace platform::kits {

namespace {

constexpr std::string_view kClaimPrompt = "YOU CAN CLAIM YOUR REWARD!";
constexpr std::string_view kClaimButton = "CLAIM PRIZE";
// Ends in a space because the remaining time is appended directly after it.
constexpr std::string_view kNextReward = "NEXT REWARD TIME : ";

// Writes "hh:mm:ss" into `out`; its length.
size_t WriteRemaining(int64_t seconds, char (&out)[32]) {
    // A negative count reads as 00:00:00.
    if (seconds < 0) seconds = 0;
    // Hours are not wrapped at 24: 90061 seconds give 25:01:01.
    const int n = std::snprintf(
        out, sizeof out, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    // snprintf returns the length the whole text needs, which could exceed the buffer if the text
    // were cut. Here it can't: the largest 64-bit count has 16 digits of hours, and with ":mm:ss"
    // and the terminator that makes 23 characters of 32.
    return n < 0 ? 0 : static_cast<size_t>(n);
}

// Assigns in place, so a label rewritten every second reuses its storage.
void Write(const Handle<Text>& label, std::string_view first, std::string_view second = {}) {
    if (Text* text = label.Get()) {
        text->text.assign(first);
        text->text.append(second);
    }
}

void SetActive(const Handle<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void DailyRewardPrize::Reflect(RecordBuilder<DailyRewardPrize>& b) {
    b.Field<&DailyRewardPrize::Amount>("Amount")
        .Field<&DailyRewardPrize::Unit>("Unit")
        .Field<&DailyRewardPrize::Picture>("Picture");
}

void DailyReward::Reflect(ClassBuilder<DailyReward>& b) {
    b.Field<&DailyReward::Prizes>("Prizes")
        .Field<&DailyReward::Panel>("Panel")
        .Field<&DailyReward::Items>("Items")
        .Field<&DailyReward::NextRewardText>("NextRewardText")
        .Field<&DailyReward::TimeText>("TimeText")
        .Field<&DailyReward::ClaimButton>("ClaimButton")
        .Field<&DailyReward::SpentColor>("SpentColor")
        .Field<&DailyReward::RewardPopup>("RewardPopup")
        .Field<&DailyReward::RewardPopupText>("RewardPopupText")
        .Field<&DailyReward::RewardPopupPicture>("RewardPopupPicture")
        .Field<&DailyReward::PopupTime>("PopupTime")
        .Field<&DailyReward::StoreKey>("StoreKey")
        .Method<&DailyReward::ShowPanel>("ShowPanel")
        .Method<&DailyReward::HidePanel>("HidePanel")
        .Method<&DailyReward::Claim>("Claim")
        .Method<&DailyReward::ClaimDue>("ClaimDue");
}
TB_REGISTER_CLASS(DailyReward)

void DailyReward::Awake() {
    // The colour must be read before the first Redraw, which may paint the image with SpentColor;
    // read later, the grey could be taken for the normal colour. Without a button or an image,
    // claimColor_ stays white.
    if (const Button* button = ClaimButton.Get())
        if (const Image* image = button->GameObject().GetComponent<Image>())
            claimColor_ = image->GetColor();
    Load();
}

void DailyReward::Update() {
    if (!PanelShowing()) return;
    const int64_t now = WallClock::Now();
    // Normalize returns true only when it moved a future claim time back to now, so the store is
    // not written on every frame.
    if (DailyRewardCalendar::Normalize(state_, now)) Store();
    const int due = DailyRewardCalendar::DueDay(state_, Days(), now);
    const int64_t remaining = DailyRewardCalendar::SecondsUntilNext(state_, Days(), now);
    // Both values are needed. With day 2 claimed, day 3 is due after 24 hours and day 1 after 48;
    // the remaining time is 0 in both cases, so only the due day shows the change.
    if (due != shownDue_ || remaining != shownSecond_) Redraw();
}

// --- State -----------------------------------------------------------------------------------

void DailyReward::Load() {
    PreferenceStore& prefs = Preferences();
    // Cleared first, so that the early return below leaves "no claim" and not the state from an
    // earlier load.
    state_ = {};
    const int day = prefs.GetInt(StoreKey + "Day", 0);
    const std::string time = prefs.GetString(StoreKey + "Time", "");
    int64_t claimTime = 0;
    // from_chars reports errors without throwing. It also stops quietly at the first character
    // that is not a digit, so "12x" parses as 12; comparing `end` with the end of the text rejects
    // that.
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), claimTime);
    // An unreadable claim reads as none: the round starts at day 1. So does a time before
    // 1970, which no claim has, and whose distance to now would not fit in 64 bits.
    if (day <= 0 || error != std::errc() || end != time.data() + time.size() || claimTime < 0)
        return;
    state_ = {day, claimTime};
}

// Day and time belong together: Load drops the whole claim if either of them is invalid. The time
// is written as text, which holds the full 64-bit value.
void DailyReward::Store() const {
    PreferenceStore& prefs = Preferences();
    prefs.SetInt(StoreKey + "Day", state_.claimedDay);
    prefs.SetString(StoreKey + "Time", std::to_string(state_.lastClaim));
}

// Reloads on each call, so a claim stored under the same key by other code is seen. A corrected
// claim time is saved at once; otherwise the next Load would bring the future time back and the
// wait would start over.
int DailyReward::DueDay() {
    Load();
    const int64_t now = WallClock::Now();
    if (DailyRewardCalendar::Normalize(state_, now)) Store();
    return DailyRewardCalendar::DueDay(state_, Days(), now);
}

int64_t DailyReward::SecondsUntilNext() {
    // Called for its effect, the reload and the correction of state_; the day itself is not
    // needed.
    DueDay();
    return DailyRewardCalendar::SecondsUntilNext(state_, Days(), WallClock::Now());
}

const DailyRewardPrize* DailyReward::Prize(int day) const {
    // Days count from 1 and the vector from 0, so day 1 is Prizes[0]. Day 0, which means "none
    // due", gives null.
    if (day < 1 || day > Days()) return nullptr;
    return &Prizes[static_cast<size_t>(day - 1)];
}

// --- Panel -----------------------------------------------------------------------------------

void DailyReward::ShowPanel() {
    // Refreshes state_ from the store, because Redraw reads only the copy in memory.
    DueDay();
    SetActive(Panel, true);
    Redraw();
}

void DailyReward::HidePanel() {
    SetActive(Panel, false);
    // The timer must be killed before HidePopup, which clears popupTimer_. With the id lost, the
    // pending call would still run and could close a pop-up opened later.
    GetWorld().Tweens().Kill(popupTimer_);
    HidePopup();
}

bool DailyReward::PanelShowing() const {
    const SceneObject* panel = Panel.Get();
    return panel && panel->ActiveInHierarchy();
}

void DailyReward::Redraw() {
    const int64_t now = WallClock::Now();
    const int due = DailyRewardCalendar::DueDay(state_, Days(), now);
    const int claimed = DailyRewardCalendar::ClaimedInRound(state_, Days(), now);
    const int64_t remaining = DailyRewardCalendar::SecondsUntilNext(state_, Days(), now);
    // Remembered for the comparison in Update, which would otherwise redraw on every frame.
    shownDue_ = due;
    shownSecond_ = remaining;
    for (size_t i = 0; i < Items.size(); ++i) {
        DailyRewardItem* item = Items[i].Get();
        // An empty slot is skipped but still uses up its day number, so the items after it keep
        // theirs.
        if (!item) continue;
        const int day = static_cast<int>(i) + 1;
        // With day 2 claimed and nothing due, days 1 and 2 show as claimed and day 3 as not yet
        // due; once 24 hours have passed, day 3 equals `due` and shows as due. A `due` of 0
        // matches no item, since days start at 1.
        const DailyRewardItemState look = day == due       ? DailyRewardItemState::Due
                                          : day <= claimed ? DailyRewardItemState::Claimed
                                                           : DailyRewardItemState::NotYetDue;
        item->Show(day, Prize(day), look);
    }
    if (Button* button = ClaimButton.Get()) {
        button->Interactable(due != 0);
        if (Image* image = button->GameObject().GetComponent<Image>())
            image->SetColor(due != 0 ? claimColor_ : SpentColor);
    }
    if (due != 0) {
        Write(NextRewardText, kClaimPrompt);
        Write(TimeText, kClaimButton);
        return;
    }
    char buffer[32];
    // The view points into `buffer`, so it is valid only inside this function; Write copies the
    // characters into the labels.
    const std::string_view left(buffer, WriteRemaining(remaining, buffer));
    Write(NextRewardText, kNextReward, left);
    Write(TimeText, left);
}

// --- Claiming --------------------------------------------------------------------------------

void DailyReward::Claim(int day) {
    // Zero is refused first because DueDay also returns 0 when nothing is due, and the two would
    // match. A second press right after a claim ends here too, as no time has passed since the
    // stored claim.
    if (day == 0 || day != DueDay()) return;
    state_ = DailyRewardCalendar::Claimed(day, WallClock::Now());
    // Stored before the listener runs: a listener that asks for DueDay triggers a reload and has
    // to find this claim there.
    Store();
    if (PanelShowing()) Redraw();

    const DailyRewardPrize* prize = Prize(day);
    if (prize && RewardPopup) {
        SetActive(RewardPopup, true);
        if (Text* text = RewardPopupText.Get()) text->SetText(PopupMessage(*prize));
        if (Image* picture = RewardPopupPicture.Get()) picture->SetSprite(prize->Picture);
        Tweener& tweens = GetWorld().Tweens();
        // Without this, the timer of an earlier claim could close the new pop-up before its
        // PopupTime is over.
        tweens.Kill(popupTimer_);
        // The callback holds a handle instead of `this` and looks the component up when it fires,
        // doing nothing if that gives null.
        const Handle<DailyReward> self(this);
        popupTimer_ = tweens.DelayedCall(Handle<Object>(this), PopupTime, [self] {
            if (DailyReward* reward = self.Get()) reward->HidePopup();
        });
    }
    // Runs last, and also when there is no pop-up to show.
    if (onClaim_) onClaim_(day);
}

void DailyReward::ClaimDue() {
    // Claim works out the due day again, so if it changes between the two calls the claim is
    // ignored.
    if (const int due = DueDay(); due != 0) Claim(due);
}

void DailyReward::HidePopup() {
    // Whether the timer fired or was killed, its id is spent, so a later Kill must not receive it.
    popupTimer_ = {};
    SetActive(RewardPopup, false);
}

std::string DailyReward::FormatRemaining(int64_t seconds) {
    char buffer[32];
    return std::string(buffer, WriteRemaining(seconds, buffer));
}

std::string DailyReward::PopupMessage(const DailyRewardPrize& prize) {
    if (prize.Amount < 1) return "You got " + prize.Unit + "!";
    return "You got " + std::to_string(prize.Amount) + " " + prize.Unit + "!";
}

}  // namespace platform::kits
