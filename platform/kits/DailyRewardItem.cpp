/*
 * Draws one day from the values passed to Show and keeps only the last look and the background's
 * starting colour. Show sets each assigned part on every call, so an item can go from claimed back
 * to plain when a new round starts.
 */
#include "platform/kits/DailyRewardItem.h"

#include <cstdio>
#include <string_view>

#include "platform/kits/DailyReward.h"

namespace platform::kits {

namespace {

// Assigns in place, so a panel redrawn every second reuses the labels' storage.
void Write(const Handle<Text>& label, std::string_view first, std::string_view second = {}) {
    if (Text* text = label.Get()) {
        text->text.assign(first);
        text->text.append(second);
    }
}

std::string_view Format(char (&out)[32], const char* format, int value) {
    // Both formats used here need at most 15 characters even for the longest int, so the length
    // stays within the buffer.
    const int n = std::snprintf(out, sizeof out, format, value);
    return {out, n < 0 ? 0 : static_cast<size_t>(n)};
}

}  // namespace

void DailyRewardItem::Reflect(ClassBuilder<DailyRewardItem>& b) {
    b.Field<&DailyRewardItem::DayText>("DayText")
        .Field<&DailyRewardItem::Picture>("Picture")
        .Field<&DailyRewardItem::AmountText>("AmountText")
        .Field<&DailyRewardItem::ClaimButton>("ClaimButton")
        .Field<&DailyRewardItem::Outline>("Outline")
        .Field<&DailyRewardItem::ClaimedMarker>("ClaimedMarker")
        .Field<&DailyRewardItem::Background>("Background")
        .Field<&DailyRewardItem::ClaimColor>("ClaimColor");
}
TB_REGISTER_CLASS(DailyRewardItem)

void DailyRewardItem::Awake() {
    // Must run before Show first tints the background, or the tint would be kept as the base
    // colour.
    if (const Image* background = Background.Get()) baseColor_ = background->color;
}

void DailyRewardItem::Show(int day, const DailyRewardPrize* prize, DailyRewardItemState state) {
    state_ = state;
    char buffer[32];
    // The view returned by Format points into `buffer`. Write copies it into the label, so the
    // buffer is free for the amount below.
    Write(DayText, Format(buffer, "Day %d", day));
    if (Image* picture = Picture.Get()) picture->SetSprite(prize ? prize->Picture : nullptr);
    // A null prize empties the label, so no earlier text stays. An amount of 200 with the unit
    // "COINS" gives "200 COINS", the space coming from the format.
    if (!prize)
        Write(AmountText, {});
    else if (prize->Amount < 1)
        Write(AmountText, prize->Unit);
    else
        Write(AmountText, Format(buffer, "%d ", prize->Amount), prize->Unit);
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
