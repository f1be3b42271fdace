#pragma once
// One cloth pattern of the character screen: a texture per skin tone.

#include <memory>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/render/Texture.h"

struct Skin {
    TB_RECORD(Skin)

    std::vector<std::shared_ptr<platform::Texture>> SkinTextures;  // by skin tone
};
