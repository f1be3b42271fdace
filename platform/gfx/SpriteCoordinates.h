#pragma once
// Where a sprite's rectangle lies in its texture, as texture coordinates of the upload (v = 0
// is the texture's top row, while the sprite rectangle counts pixels from the bottom).
// Edges inside the texture move in by half a texel, so filtering never pulls in the
// neighbouring picture of a sheet; edges on the texture's border need not (clamped).

#include "platform/render/Sprite.h"

namespace platform::gfx {

// u0/u1 left and right, vBottom/vTop the sprite's bottom and top edges.
inline void SpriteCoordinates(const Sprite& sprite, float& u0, float& u1, float& vBottom,
                              float& vTop) {
    const Texture& t = *sprite.Texture();
    const float w = float(t.Width()), h = float(t.Height());
    const SpriteRect r = sprite.Rect();
    const float left = r.x > 0 ? r.x + 0.5f : r.x;
    const float right = r.x + r.width < w ? r.x + r.width - 0.5f : r.x + r.width;
    const float bottom = r.y > 0 ? r.y + 0.5f : r.y;
    const float top = r.y + r.height < h ? r.y + r.height - 0.5f : r.y + r.height;
    u0 = left / w;
    u1 = right / w;
    vBottom = 1 - bottom / h;
    vTop = 1 - top / h;
}

}  // namespace platform::gfx
