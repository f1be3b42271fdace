/*
 * Binds a skin's texture list to the field name "SkinTextures".
 */
#include "frontend/Skin.h"

void Skin::Reflect(platform::RecordBuilder<Skin>& b) {
    b.Field<&Skin::SkinTextures>("SkinTextures");
}
