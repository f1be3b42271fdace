#pragma once
// The 3D part of a frame: the clear in the first camera's background colour, then for each
// enabled camera in depth order its view of every drawn renderer: meshes (each part of a
// MeshFilter's mesh, part colour x material colour, the material's main texture), sprites as
// textured quads in the object's XY plane, lines as camera-facing ribbons and playing
// particle systems as small camera-facing quads that fade with age. Each object is kept or
// culled by the camera's mask, clip planes and per-layer distance (Camera::Draws) at the
// distance of its position from the camera; later cameras draw over the earlier ones.

#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/GlDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace platform::gfx {

class SceneDrawer {
public:
    explicit SceneDrawer(GlDevice& device);

    // Clears the bound framebuffer and draws every camera's view into it.
    void Draw(World& world, int width, int height);

    // The light: unit direction towards the sun, and the share of light a face turned away
    // from it still gets.
    Vector3 toSun = Vector3{-0.3f, 0.85f, -0.45f}.Normalized();
    float ambient = 0.45f;

private:
    void Gather(const SceneObject& object);
    void DrawView(const Camera& camera, float aspect);
    void DrawMesh(const MeshRenderer& renderer, bool transparent);
    void DrawSprite(const SpriteRenderer& renderer);
    void DrawLine(const LineRenderer& renderer, Vector3 eye);
    void DrawParticles(const ParticleSystem& system, Vector3 right, Vector3 up);

    GlDevice& device_;
    std::vector<Camera*> cameras_;
    std::vector<const MeshRenderer*> meshes_, transparentMeshes_;
    std::vector<const SpriteRenderer*> sprites_;
    std::vector<const LineRenderer*> lines_;
    std::vector<const ParticleSystem*> particles_;
    std::vector<Vector3> linePoints_;
};

}  // namespace platform::gfx
