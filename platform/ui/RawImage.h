#pragma once
// A whole texture on the UI (downloaded icons, render targets), tinted by its colour.

#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RawImage : public Graphic {
    TB_CLASS(RawImage, Graphic)

    std::shared_ptr<Texture> texture;

    std::shared_ptr<Texture> GetTexture() const { return texture; }
    void SetTexture(std::shared_ptr<Texture> t) { texture = std::move(t); }
};

}  // namespace platform
