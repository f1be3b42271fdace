/*
 * Builds sprites as checked views onto a shared texture. LoadFile decodes the picture, wraps it
 * whole through FromTexture and Create, then applies the optional border file; a bad border file
 * fails the whole load. Create sets the rectangle before any border can be set, because SetBorder
 * measures the insets against it.
 */
#include "platform/render/Sprite.h"

#include <cmath>
#include <system_error>

#include "platform/render/AssetJson.h"

namespace platform {

namespace {

// The border file beside a sliced sprite's picture; true with no border when there is none.
bool ReadBorderFile(const std::filesystem::path& picture, Sprite& sprite, std::string& error) {
    std::filesystem::path file = picture;
    file.replace_extension(".json");
    std::error_code ec;
    // With the error_code overload, a failed lookup also counts as no border file instead of
    // throwing.
    if (!std::filesystem::exists(file, ec)) return true;
    std::string text;
    nlohmann::json j;
    if (!assetjson::ReadText(file, text, error) || !assetjson::ParseJson(text, j, error)) {
        error = file.filename().string() + ": " + error;
        return false;
    }
    // Text that is not an object yields end(), so it fails the same check as a missing key.
    const auto border = j.is_object() ? j.find("border") : j.end();
    bool numbers = border != j.end() && border->is_array() && border->size() == 4;
    // Types are checked before get<float>(), which would throw on a string or null entry.
    for (size_t i = 0; numbers && i < 4; ++i) numbers = (*border)[i].is_number();
    if (!numbers) {
        error = file.filename().string() + ": \"border\" must be [left, bottom, right, top]";
        return false;
    }
    const SpriteBorder b{(*border)[0].get<float>(), (*border)[1].get<float>(),
                         (*border)[2].get<float>(), (*border)[3].get<float>()};
    if (!sprite.SetBorder(b)) {
        error = file.filename().string() + ": the border leaves no middle of the picture";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<platform::Texture> texture) {
    if (!texture) return nullptr;
    // Measured before the move below, which leaves `texture` empty.
    const SpriteRect whole{0, 0, float(texture->Width()), float(texture->Height())};
    return Create(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<platform::Texture> texture, SpriteRect rect,
                                       Vector2 pivot, float pixelsPerUnit) {
    // The rectangle may touch the texture's edges: x 32 with width 32 fits a texture 64 wide. The
    // negated comparison refuses a NaN pixelsPerUnit as well as zero, which keeps Size from
    // dividing by zero.
    if (!texture || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > float(texture->Width()) ||
        rect.y + rect.height > float(texture->Height()) || !(pixelsPerUnit > 0))
        return nullptr;
    std::shared_ptr<Sprite> s(new Sprite());
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path& file, std::string* error) {
    auto texture = platform::Texture::LoadFile(file, error);
    if (!texture) return nullptr;
    texture->AssetName(file.filename().string());
    auto sprite = FromTexture(std::move(texture));
    // A local string, because `error` may be null while ReadBorderFile needs a reference.
    std::string reason;
    if (sprite && !ReadBorderFile(file, *sprite, reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return sprite;
}

bool Sprite::SetBorder(SpriteBorder border) {
    const float values[4] = {border.left, border.bottom, border.right, border.top};
    for (float v : values)
        if (!(v >= 0) || !std::isfinite(v)) return false;  // NaN too
    // Equality is refused too: in a 64 pixel wide rectangle, 32 + 32 leaves no middle, while 20 +
    // 20 leaves 24.
    if (border.left + border.right >= rect_.width || border.bottom + border.top >= rect_.height)
        return false;
    border_ = border;
    return true;
}

Vector2 Sprite::Size() const {
    // For example, 200 x 50 pixels at 100 per unit measure 2 x 0.5.
    return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_};
}

}  // namespace platform
