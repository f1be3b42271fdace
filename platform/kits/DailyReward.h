#pragma once
// The daily-reward kit's component: a calendar of prizes set in the scene, its panel with one
// item per day, two time labels, a pop-up for a claimed prize, and the claim event with the
// day. Its state (the last claimed day and the claim time) lives in the preference store
// under `StoreKey` + "Day" and `StoreKey` + "Time"; the time is the platform's WallClock.
//
// A day's item button binds Claim with its day number in the scene, the panel's claim button
// ClaimDue, its close button HidePanel; the claim button greys out and takes no press while
// nothing is due, and closing the panel takes the pop-up with it. While the panel shows, the labels
// and the items follow the clock each frame: no prize due reads "NEXT REWARD TIME : hh:mm:ss" and
// the remaining time alone; a prize due reads "YOU CAN CLAIM YOUR REWARD!" and "CLAIM PRIZE".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tweener.h"
#include "platform/kits/DailyRewardCalendar.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform::kits {

class DailyRewardItem;

// One day's prize: a whole-number amount, its unit ("COINS") and a picture.
struct DailyRewardPrize {
    TB_RECORD(DailyRewardPrize)
    int Amount = 0;
    std::string Unit;
    std::shared_ptr<Sprite> Picture;
};

class DailyReward : public Component {
    TB_CLASS(DailyReward, Component)

    std::vector<DailyRewardPrize> Prizes;        // day 1 first
    Handle<SceneObject> Panel;                   // the calendar panel
    std::vector<Handle<DailyRewardItem>> Items;  // one per day, day 1 first
    Handle<Text> NextRewardText;                 // "NEXT REWARD TIME : ..." / claim prompt
    Handle<Text> TimeText;                       // the remaining time / "CLAIM PRIZE"
    Handle<Button> ClaimButton;                  // the panel's claim button, TimeText its label
    Color SpentColor{0.45f, 0.45f, 0.45f, 1};    // its image while nothing is due
    Handle<SceneObject> RewardPopup;             // shown for a claimed prize
    Handle<Text> RewardPopupText;                // "You got 200 COINS!"
    Handle<Image> RewardPopupPicture;            // the claimed prize's picture
    float PopupTime = 2;                         // seconds of game time the pop-up stays
    std::string StoreKey = "DailyReward";        // prefix of the stored keys

    void Awake() override;
    void Update() override;

    // The day that can be claimed now (1-based), 0 when none is due.
    int DueDay();
    // Seconds of wall-clock time until a prize is due (0 when one is due).
    int64_t SecondsUntilNext();
    // Opens the panel, drawn from the stored state and the clock.
    void ShowPanel();
    void HidePanel();
    bool PanelShowing() const;
    // Claims `day` when it is the day due (anything else is ignored): stores the claim,
    // redraws the panel, shows the pop-up and reports the day to the claim listener.
    void Claim(int day);
    // Claims the day due now, if any: the panel's claim button, which reads "CLAIM PRIZE"
    // while a prize is due.
    void ClaimDue();
    // Who hears of a claim, with the claimed day.
    void OnClaim(std::function<void(int day)> listener) { onClaim_ = std::move(listener); }
    // The prize of `day` (1-based), or null.
    const DailyRewardPrize* Prize(int day) const;
    int Days() const { return static_cast<int>(Prizes.size()); }

    // "hh:mm:ss" of a count of seconds (hours go past 24 if they must).
    static std::string FormatRemaining(int64_t seconds);
    // "You got {amount} {unit}!", or "You got {unit}!" for an amount below 1.
    static std::string PopupMessage(const DailyRewardPrize& prize);

private:
    void Load();
    void Store() const;
    void Redraw();
    void HidePopup();

    DailyRewardState state_;
    int64_t shownSecond_ = -1;  // the remaining time last written, so labels change once a second
    int shownDue_ = -1;
    std::function<void(int)> onClaim_;
    TweenId popupTimer_;
    Color claimColor_{1, 1, 1, 1};  // the claim button's image as the scene set it
};

}  // namespace platform::kits
