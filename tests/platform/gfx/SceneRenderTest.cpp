// The 3D view: material and part colours under the sun, the sky, cameras with their culling,
// sprites, lines and particles.

#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;
using gfxtest::Near;

namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1};
const Color kRed{0.8f, 0.2f, 0.1f, 1};

}  // namespace

class SceneRender : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        if (HasFatalFailure()) return;
        // Camera at the origin looking along +Z; the sun behind it, so faces towards it are lit
        // full.
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->backgroundColor = kSky;
        renderer->SetSun({0, 0, -1}, 0.4f);
    }
    // A mesh at `position` with a material of `color`.
    SceneObject* AddMesh(std::shared_ptr<Mesh> mesh, Vector3 position, Color color, int layer = 0) {
        SceneObject* o = world.CreateObject("Mesh");
        o->SetLayer(layer);
        o->GetTransform().Position(position);
        o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        o->AddComponent<MeshRenderer>()->material = Material::Create(color);
        return o;
    }

    Camera* camera = nullptr;
};

TEST_F(SceneRender, FaceTurnedToTheSunShowsItsMaterialColourOverTheSky) {
    AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 5}, kRed);
    Render();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), kRed, 2));
    EXPECT_TRUE(Near(At(2, 2), kSky, 2));
    EXPECT_TRUE(Near(At(kWidth - 3, kHeight - 3), kSky, 2));
}
