#pragma once
// A picture cut from a texture: the texture, the rectangle of it shown (in pixels, origin at
// the lower-left corner), the pivot (0..1 in the rectangle) and how many pixels make one
// world unit. Asset kind "Sprite": a PNG or JPEG file below assets/sprites/, shown whole,
// pivot at the centre, 100 pixels per unit. A sliced sprite also has border insets (pixels in
// from each edge of its rectangle): a UI image drawn sliced keeps those corners unstretched.
// A loaded sprite takes them from a file of the same name ending in .json beside the
// picture, `{"border": [left, bottom, right, top]}`.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/math/Vector2.h"
#include "platform/render/Texture.h"

namespace platform {

struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Insets in pixels from the rectangle's edges; all 0 for a sprite that is not sliced.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;

    bool IsZero() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite final : public Asset {
public:
    static constexpr const char* StaticKind = "Sprite";
    const char* Kind() const override { return StaticKind; }

    // The whole texture, pivot at the centre, 100 pixels per unit. Null for a null texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<platform::Texture> texture);
    // A part of the texture. Null for a null texture or a rectangle that leaves the texture
    // or is empty.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<platform::Texture> texture,
                                          SpriteRect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // The AssetDatabase loader of kind "Sprite".
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path& file, std::string* error);

    std::shared_ptr<platform::Texture> Texture() const { return texture_; }
    SpriteRect Rect() const { return rect_; }
    Vector2 Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units: the rectangle divided by the pixels per unit.
    Vector2 Size() const;
    SpriteBorder Border() const { return border_; }
    // False (border unchanged) for a negative inset or insets that leave no middle.
    bool SetBorder(SpriteBorder border);

private:
    Sprite() = default;

    std::shared_ptr<platform::Texture> texture_;
    SpriteRect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    SpriteBorder border_;
};

}  // namespace platform
