#pragma once
// Draws a sprite as a quad in the scene, tinted by `color` and by the material colour.
// Scene fields: `sprite`, `color`, `flipX`, `flipY`, and `material` from Renderer.

#include <memory>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace platform {

class SpriteRenderer : public Renderer {
    TB_CLASS(SpriteRenderer, Renderer)

    std::shared_ptr<platform::Sprite> Sprite() const { return sprite; }
    void Sprite(std::shared_ptr<platform::Sprite> value) { sprite = std::move(value); }
    platform::Color Color() const { return color; }
    void Color(platform::Color value) { color = value; }

    std::shared_ptr<platform::Sprite> sprite;
    platform::Color color = platform::Color::White();
    bool flipX = false;
    bool flipY = false;
};

}  // namespace platform
