/*
 * Makes the texture of a raw image settable from scene data.
 */
#include "platform/ui/RawImage.h"

namespace platform {

void RawImage::Reflect(ClassBuilder<RawImage>& b) {
    b.Field<&RawImage::texture>("texture");
}
TB_REGISTER_CLASS(RawImage)

}  // namespace platform
