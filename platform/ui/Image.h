#pragma once
// A sprite on the UI, tinted by its colour, optionally shown in part: with a fill method
// other than None only `fillAmount` (0..1) of it shows, growing from `fillOrigin`
// (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1 right,
// 2 top, 3 left, clockwise). The fill amount is clamped to 0..1 wherever it is set.
// Drawn `Sliced`, a sprite with a border keeps its corners at their size (the border's pixels
// times `borderScale` canvas units, shrunk alike when the rect is smaller) and stretches only
// its edges and middle; a horizontal or vertical fill cuts the sliced picture. A radial fill,
// or a sprite without a border, draws as `Simple`. Layout and presses use the rect either way.

#include <memory>
#include <span>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace platform {

enum class ImageFillMethod : int { None, Horizontal, Vertical, Radial360 };
std::span<const EnumValue> EnumNames(ImageFillMethod);
enum class ImageDrawMode : int { Simple, Sliced };
std::span<const EnumValue> EnumNames(ImageDrawMode);

class Image : public Graphic {
    TB_CLASS(Image, Graphic)

    std::shared_ptr<Sprite> sprite;
    ImageFillMethod fillMethod = ImageFillMethod::None;
    int fillOrigin = 0;
    ImageDrawMode drawMode = ImageDrawMode::Simple;
    float borderScale = 1;

    void Awake() override;

    std::shared_ptr<Sprite> GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    // Clamped even before the image first wakes (scene data on an inactive panel).
    float FillAmount() const { return ClampFill(fillAmount); }
    void FillAmount(float amount) { fillAmount = ClampFill(amount); }

private:
    static float ClampFill(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }  // NaN: 0

    float fillAmount = 1;
};

}  // namespace platform
