#pragma once
// Base of everything drawn with a material (MeshRenderer, SpriteRenderer, LineRenderer).
// Scene field: `material` (a Material asset). The material is shared with every other user of
// the same asset; OwnMaterial makes this renderer a private copy on first request, so that
// changing it leaves the others alone. Visible is the component's enabled flag.

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform {

class Renderer : public Component {
    TB_CLASS(Renderer, Component)

    // The material drawn with, as set (shared). May be null: drawn as plain white.
    std::shared_ptr<Material> SharedMaterial() const { return material; }
    // Sets the material; a private copy made earlier is dropped.
    void SharedMaterial(std::shared_ptr<Material> value);
    // This renderer's own material: a copy of the shared one (a fresh white one when there is
    // none) made on the first call and used from then on; later calls return the same copy.
    std::shared_ptr<Material> OwnMaterial();
    bool HasOwnMaterial() const { return ownsMaterial_; }

    bool Visible() const { return IsEnabled(); }
    void Visible(bool visible) { SetEnabled(visible); }
    // Enabled and on an object active in hierarchy: what a frame would draw.
    bool IsDrawn() const { return IsActiveAndEnabled(); }

    std::shared_ptr<Material> material;

private:
    bool ownsMaterial_ = false;
};

}  // namespace platform
