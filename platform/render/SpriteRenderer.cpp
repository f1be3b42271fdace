/*
 * Registers the sprite's own scene fields by name; flips and tint are only stored here, not
 * applied.
 */
#include "platform/render/SpriteRenderer.h"

namespace platform {

void SpriteRenderer::Reflect(ClassBuilder<SpriteRenderer>& b) {
    b.Field<&SpriteRenderer::sprite>("sprite")
        .Field<&SpriteRenderer::color>("color")
        .Field<&SpriteRenderer::flipX>("flipX")
        .Field<&SpriteRenderer::flipY>("flipY");
}
TB_REGISTER_CLASS(SpriteRenderer)

}  // namespace platform
