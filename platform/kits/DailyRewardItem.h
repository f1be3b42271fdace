#pragma once
// One day of the daily-reward panel: "Day N", the prize's picture and amount ("200 COINS", the
// unit alone below 1) and a button (bound in the scene to DailyReward.Claim with the day
// number). Three looks: due (button on, outline
// shown), not yet due (button off) and claimed (claimed marker shown, background tinted with
// ClaimColor, button off).

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform::kits {

struct DailyRewardPrize;

enum class DailyRewardItemState : int { NotYetDue, Due, Claimed };

class DailyRewardItem : public Component {
    TB_CLASS(DailyRewardItem, Component)

    Handle<Text> DayText;
    Handle<Image> Picture;
    Handle<Text> AmountText;
    Handle<Button> ClaimButton;
    Handle<SceneObject> Outline;
    Handle<SceneObject> ClaimedMarker;
    Handle<Image> Background;
    Color ClaimColor{0.55f, 0.85f, 0.45f, 1};

    void Awake() override;

    // Draws day `day` with its prize (may be null) in `state`.
    void Show(int day, const DailyRewardPrize* prize, DailyRewardItemState state);
    DailyRewardItemState State() const { return state_; }

private:
    Color baseColor_{1, 1, 1, 1};
    DailyRewardItemState state_ = DailyRewardItemState::NotYetDue;
};

}  // namespace platform::kits
