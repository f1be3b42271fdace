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

// Renders small scenes and reads single pixels back, comparing each with a colour worked out from
// material, light and sky. The fixture sets up one camera and the sun before a test runs; the test
// adds objects to the world, calls Render and samples the frame, whose pixel rows count from the
// bottom. Changes to objects, cameras or the sun are checked only after another Render. Tests that
// loop over cases share one world and camera, so each round sets what it depends on and destroys
// its object.
const Color kSky{0.2f, 0.4f, 0.8f, 1};
const Color kRed{0.8f, 0.2f, 0.1f, 1};

}  // namespace

class SceneRender : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Camera at the origin looking along +Z; the sun behind it, so faces towards it are lit
        // full.
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->backgroundColor = kSky;
        // The vector points from the scene towards the sun, so a face whose normal is -Z gets full
        // light. The second value is the share of colour left on faces turned away.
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

    // Borrowed from the component made in SetUp; the test never deletes it.
    Camera* camera = nullptr;
};

// The centre pixel hits the box, while the two opposite corners miss it and show the background.
TEST_F(SceneRender, FaceTurnedToTheSunShowsItsMaterialColourOverTheSky) {
    AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 5}, kRed);
    Render();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), kRed, 2));
    EXPECT_TRUE(Near(At(2, 2), kSky, 2));
    EXPECT_TRUE(Near(At(kWidth - 3, kHeight - 3), kSky, 2));
}

TEST_F(SceneRender, PartColourTimesMaterialColourTimesMainTexture) {
    struct Case {
        const char* name;
        Color part, material;
        bool textured;
        Color expected;
    };
    // The colours multiply channel by channel. In the textured case green is 0.5 * 0.8 * 128/255,
    // about 0.2, and blue is 1 * 1 * 128/255, about 0.5.
    const Case cases[] = {
        {"material only", Color::White(), {0.6f, 0.8f, 0.2f, 1}, false, {0.6f, 0.8f, 0.2f, 1}},
        {"part x material",
         {1, 0.5f, 0.5f, 1},
         {0.6f, 0.8f, 0.2f, 1},
         false,
         {0.6f, 0.4f, 0.1f, 1}},
        {"with texture", {1, 0.5f, 1, 1}, {0.8f, 0.8f, 1, 1}, true, {0.8f, 0.2f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPart part;
        part.primitive = PrimitiveType::Box;
        part.color = c.part;
        SceneObject* o = AddMesh(Mesh::FromParts({part}), {0, 0, 5}, c.material);
        if (c.textured)  // half red, a little green, full blue
            o->GetComponent<MeshRenderer>()->material->MainTexture(
                Texture::Filled(4, 4, 255, 128, 128));
        Render();
        EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), c.expected, 3));
        // Every case puts its box at the same spot, so one left behind would stand in the way of
        // the next.
        world.Destroy(o);
        world.Step(1.0 / 60);
    }
}

// With the sun beyond the box, the visible face gets no direct light and keeps only the ambient
// 0.5: 0.8, 0.6, 0.4 become 0.4, 0.3, 0.2.
TEST_F(SceneRender, FaceTurnedAwayFromTheSunKeepsTheAmbientShare) {
    renderer->SetSun({0, 0, 1}, 0.5f);
    AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 5}, {0.8f, 0.6f, 0.4f, 1});
    Render();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), {0.4f, 0.3f, 0.2f, 1}, 3));
}

// The camera looks level from 2 units up, so the horizon lies at half height. Row 10 of 180 looks
// down at a slope of about 80/90 * 0.577 = 0.51 and meets the ground some 4 units ahead. The large
// scale carries the plane far enough to pass for a horizon.
TEST_F(SceneRender, GroundPlaneFillsTheLowerHalfBelowTheSky) {
    camera->GetTransform().Position({0, 2, 0});
    renderer->SetSun({0, 1, 0}, 0.4f);
    const Color grass{0.2f, 0.6f, 0.2f, 1};
    SceneObject* ground = AddMesh(Mesh::Primitive(PrimitiveType::Plane), {0, 0, 0}, grass);
    ground->GetTransform().LocalScale({100, 1, 100});
    Render();
    EXPECT_TRUE(Near(At(kWidth / 2, 10), grass, 2));
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight - 10), kSky, 2));
}

TEST_F(SceneRender, CameraCullingDecidesPerObject) {
    struct Case {
        const char* name;
        int layer;
        int distanceLayer;    // the layer given a cull distance
        float layerDistance;  // 0 = the far clip plane
        int mask;
        float farClip;
        bool activeObject, enabledRenderer;
        bool drawn;
    };
    // The box's centre is 5 units away, so a layer distance of 6 keeps it and 4 drops it. A
    // distance of 1 on layer 3 must not touch an object on layer 9, and the mask ~(1 << 9) removes
    // layer 9 alone.
    const Case cases[] = {
        {"plain", 0, 0, 0, -1, 1000, true, true, true},
        {"within the layer distance", 9, 9, 6, -1, 1000, true, true, true},
        {"beyond the layer distance", 9, 9, 4, -1, 1000, true, true, false},
        {"another layer's distance", 9, 3, 1, -1, 1000, true, true, true},
        {"layer outside the mask", 9, 9, 0, ~(1 << 9), 1000, true, true, false},
        {"beyond the far clip", 0, 0, 0, -1, 4, true, true, false},
        {"inactive object", 0, 0, 0, -1, 1000, false, true, false},
        {"disabled renderer", 0, 0, 0, -1, 1000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera outlives the case, so the whole list is rebuilt; otherwise a distance set for
        // one layer would carry over into later rows.
        std::vector<float> distances(Camera::kLayerCount, 0.0f);
        distances[c.distanceLayer] = c.layerDistance;
        camera->LayerCullDistances(distances);
        camera->cullingMask = c.mask;
        camera->farClip = c.farClip;
        SceneObject* o = AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 5}, kRed, c.layer);
        o->SetActive(c.activeObject);
        o->GetComponent<MeshRenderer>()->Visible(c.enabledRenderer);
        Render();
        EXPECT_EQ(Near(At(kWidth / 2, kHeight / 2), kRed, 2), c.drawn);
        // A red box left over would make the rows that expect nothing drawn fail.
        world.Destroy(o);
        world.Step(1.0 / 60);
    }
}

TEST_F(SceneRender, CamerasDrawInDepthOrderTheSkyFromTheFirst) {
    // This camera is enabled first but draws last: its view ends on top.
    Camera* top = world.CreateObject("TopCamera")->AddComponent<Camera>();
    // Each camera sees one layer: this one the green box on layer 1, the scene camera the red box
    // on layer 0. The black background must not show, since only the first camera drawn supplies
    // the sky; the corner pixel checks that.
    top->depth = 1;
    top->cullingMask = 1 << 1;
    top->backgroundColor = Color::Black();
    camera->cullingMask = 1 << 0;
    const Color green{0.1f, 0.7f, 0.2f, 1};
    // The top camera's box is farther away; only the draw order puts it in front.
    AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 5}, kRed, 0);
    AddMesh(Mesh::Primitive(PrimitiveType::Box), {0, 0, 9}, green, 1);
    // Order in the enable list is creation order; re-enable the scene camera to put it last.
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    Render();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), green, 2));
    EXPECT_TRUE(Near(At(2, 2), kSky, 2));
}

TEST_F(SceneRender, SpriteLineAndParticlesAreDrawn) {
    const Color blue{0.1f, 0.2f, 0.9f, 1};
    // A sprite: left half yellow, right half magenta; shown right half only.
    std::vector<uint8_t> rgba;
    // Both rows are the same, so the test does not depend on which row of the texture comes first.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (uint8_t v : x < 2 ? std::vector<uint8_t>{255, 255, 0, 255}
                                   : std::vector<uint8_t>{255, 0, 255, 255})
                rgba.push_back(v);
    SceneObject* s = world.CreateObject("Sprite");
    s->GetTransform().Position({-1, 0, 5});
    auto* sprite = s->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Create(Texture::FromRgba(4, 2, rgba), {2, 0, 2, 2}, {0.5f, 0.5f}, 2);

    SceneObject* l = world.CreateObject("Line");
    auto* line = l->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{0.5f, -1, 5}, {0.5f, 1, 5}});
    line->startWidth = line->endWidth = 0.2f;
    line->startColor = line->endColor = blue;

    SceneObject* p = world.CreateObject("Dust");
    p->GetTransform().Position({1.5f, 0, 5});
    auto* dust = p->AddComponent<ParticleSystem>();
    // No speed keeps the particles at the emitter, where the pixel is sampled, and a lifetime of
    // 100 outlasts the test. At 60 per second, two steps of 1/60 cover the time of two particles.
    dust->startSpeed = 0;
    dust->startSize = 0.5f;
    dust->startLifetime = 100;
    dust->emissionRate = 60;
    dust->startColor = kRed;
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    ASSERT_GT(dust->ParticleCount(), 0);
    Render();

    // Five units away with a 60 degree view: one unit is about 17 pixels at this height.
    const int unit = int(kHeight / (2 * 5 * 0.57735f));
    const int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(Near(At(cx - unit, cy), {1, 0, 1, 1}, 3)) << "the sprite's own rectangle";
    EXPECT_TRUE(Near(At(cx + unit / 2, cy), blue, 3)) << "the line";
    EXPECT_TRUE(Near(At(cx + unit / 2, cy + 2 * unit), kSky, 3)) << "past the line's end";
    const gfxtest::Rgba particle = At(cx + unit * 3 / 2, cy);
    // Loose bounds allow for soft particle edges, yet still tell dust from sky: kRed has red 204
    // and blue about 26, kSky red 51 and blue 204.
    EXPECT_GT(particle.r, 150);
    EXPECT_LT(particle.b, 120);

    // Stopping alone would not be enough, since particles already out have a lifetime of 100.
    dust->Stop();
    dust->Clear();
    Render();
    EXPECT_TRUE(Near(At(cx + unit * 3 / 2, cy), kSky, 3)) << "no particles, nothing drawn";
}
