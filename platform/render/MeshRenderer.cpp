/*
 * Looks the MeshFilter up on every call and caches nothing, so a swapped mesh or filter counts
 * from the next call.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"

namespace platform {

void MeshRenderer::Reflect(ClassBuilder<MeshRenderer>&) {}
TB_REGISTER_CLASS(MeshRenderer)

std::shared_ptr<Mesh> MeshRenderer::DrawnMesh() const {
    const MeshFilter* filter = GameObject().GetComponent<MeshFilter>();
    return filter ? filter->mesh : nullptr;
}

}  // namespace platform
