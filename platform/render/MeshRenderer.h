#pragma once
// Draws the MeshFilter's mesh of its object with its material. A part's own colour is
// multiplied with the material colour.

#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace platform {

class MeshRenderer : public Renderer {
    TB_CLASS(MeshRenderer, Renderer)

    // The mesh drawn: the MeshFilter's on the same object, or null.
    std::shared_ptr<Mesh> DrawnMesh() const;
};

}  // namespace platform
