#include "platform/kits/DailyRewardItem.h"

#include <string>

#include "platform/kits/DailyReward.h"

namespace platform::kits {

void DailyRewardItem::Reflect(ClassBuilder<DailyRewardItem>& b) {
    b.Field<&DailyRewardItem::DayText>("DayText")
        .Field<&DailyRewardItem::Picture>("Picture")
        .Field<&DailyRewardItem::ClaimButton>("ClaimButton")
        .Field<&DailyRewardItem::Outline>("Outline")
        .Field<&DailyRewardItem::ClaimedMarker>("ClaimedMarker")
        .Field<&DailyRewardItem::Background>("Background")
        .Field<&DailyRewardItem::ClaimColor>("ClaimColor");
}
TB_REGISTER_CLASS(DailyRewardItem)

void DailyRewardItem::Awake() {
    if (const Image* background = Background.Get()) baseColor_ = background->color;
}

void DailyRewardItem::Show(int day, const DailyRewardPrize* prize, DailyRewardItemState state) {
    state_ = state;
    if (Text* label = DayText.Get()) label->SetText("Day " + std::to_string(day));
    if (Image* picture = Picture.Get()) picture->SetSprite(prize ? prize->Picture : nullptr);
    if (Button* button = ClaimButton.Get())
        button->Interactable(state == DailyRewardItemState::Due);
    if (SceneObject* outline = Outline.Get())
        outline->SetActive(state == DailyRewardItemState::Due);
    if (SceneObject* marker = ClaimedMarker.Get())
        marker->SetActive(state == DailyRewardItemState::Claimed);
    if (Image* background = Background.Get())
        background->color = state == DailyRewardItemState::Claimed ? ClaimColor : baseColor_;
}

}  // namespace platform::kits
