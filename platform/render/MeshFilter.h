#pragma once
// Holds the shape a MeshRenderer on the same object draws. Scene field: `mesh` (a Mesh
// asset, {"asset": "meshes/Barn.json"}).

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace platform {

class MeshFilter : public Component {
    TB_CLASS(MeshFilter, Component)

    std::shared_ptr<platform::Mesh> Mesh() const { return mesh; }
    void Mesh(std::shared_ptr<platform::Mesh> value) { mesh = std::move(value); }

    std::shared_ptr<platform::Mesh> mesh;
};

}  // namespace platform
