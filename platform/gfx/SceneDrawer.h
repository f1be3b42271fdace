#pragma once
// The 3D part of a frame: the clear in the first camera's background colour, then for each
// enabled camera in depth order its view of every drawn renderer: meshes (each part of a
// MeshFilter's mesh, part colour x material colour, the material's main texture), sprites as
// textured quads in the object's XY plane, lines as camera-facing ribbons and playing
// particle systems as small camera-facing quads that fade with age. Each object is kept or
// culled by the camera's mask, clip planes and per-layer distance (Camera::Draws) at the
// distance of its position from the camera, and a mesh also when its bounds lie wholly
// outside the view (or, for the shadow pass, the sun's frame); a compound model under an
// opaque tint is one draw of its batch. Later cameras draw over the earlier ones.
//
// What the render features turn on: the sky as a gradient from the first camera's
// background colour at the horizon up to a deeper zenith; fog towards the camera's background
// colour from 30% of its far clip to the far clip (so the sky and the fogged distance meet
// at the horizon, and the far plane never shows as a cut); a specular highlight of the sun;
// and the sun's shadows over the first kShadowDistance metres of each view, cast by solid
// meshes.

#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/ShadowMap.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"

namespace platform::gfx {

class SceneDrawer {
public:
    static constexpr float kShadowDistance = 40.0f;
    static constexpr float kFogStartShare = 0.3f;  // of the far clip
    static constexpr float kSpecular = 0.22f;
    static constexpr float kShininess = 40.0f;

    explicit SceneDrawer(GlDevice& device);

    // Clears the bound framebuffer and draws every camera's view into it.
    void Draw(World& world, int width, int height, const RenderFeatures& features);

    // The deeper colour the sky reaches straight up from `horizon`.
    static Color ZenithOf(Color horizon);

    // The light: unit direction towards the sun, and the share of light a face turned away
    // from it still gets.
    Vector3 toSun = Vector3{-0.3f, 0.85f, -0.45f}.Normalized();
    float ambient = 0.45f;

private:
    void Gather(const SceneObject& object);
    void DrawView(const Camera& camera, bool first);
    // The sun's shadow map for a view; false when there is none.
    bool DrawCasters(const Camera& camera, const ShadowView& view, ShadowFrame& frame);
    // Skipped whole when its bounds lie outside the view.
    void DrawMesh(const MeshRenderer& renderer, const Matrix4& viewProjection, bool transparent);
    void DrawSprite(const SpriteRenderer& renderer);
    void DrawLine(const LineRenderer& renderer, Vector3 eye);
    void DrawParticles(const ParticleSystem& system, Vector3 right, Vector3 up);

    GlDevice& device_;
    ShadowMap shadowMap_;
    RenderFeatures features_;
    int width_ = 0, height_ = 0;
    GLint framebuffer_ = 0;  // the one the views draw into
    std::vector<Camera*> cameras_;
    std::vector<const MeshRenderer*> meshes_, transparentMeshes_;
    std::vector<const SpriteRenderer*> sprites_;
    std::vector<const LineRenderer*> lines_;
    std::vector<const ParticleSystem*> particles_;
    std::vector<Vector3> linePoints_;
};

}  // namespace platform::gfx
