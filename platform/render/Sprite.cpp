#include "platform/render/Sprite.h"

namespace platform {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<platform::Texture> texture) {
    if (!texture) return nullptr;
    const SpriteRect whole{0, 0, float(texture->Width()), float(texture->Height())};
    return Create(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<platform::Texture> texture, SpriteRect rect,
                                       Vector2 pivot, float pixelsPerUnit) {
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
    return FromTexture(std::move(texture));
}

Vector2 Sprite::Size() const {
    return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_};
}

}  // namespace platform
