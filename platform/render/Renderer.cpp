/*
 * Tracks whether `material` is shared or private with one flag, which must change together with
 * the pointer.
 */
#include "platform/render/Renderer.h"

namespace platform {

void Renderer::Reflect(ClassBuilder<Renderer>& b) {
    b.Field<&Renderer::material>("material");
}
TB_REGISTER_CLASS(Renderer)

void Renderer::SharedMaterial(std::shared_ptr<Material> value) {
    material = std::move(value);
    ownsMaterial_ = false;
}

std::shared_ptr<Material> Renderer::OwnMaterial() {
    if (!ownsMaterial_) {
        // Later calls skip the clone, so edits to the private copy are kept until SharedMaterial
        // replaces it.
        material = material ? material->Clone() : Material::Create();
        ownsMaterial_ = true;
    }
    return material;
}

}  // namespace platform
