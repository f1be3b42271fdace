// A compound model is drawn from one buffer of its parts; the picture must be the one its
// parts give drawn one by one, at every quality (shadows cast from the buffer too), and a
// model reaching into the view from outside it is still drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;
using gfxtest::Near;

namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1};

MeshPart Part(PrimitiveType type, Vector3 at, Vector3 degrees, Vector3 scale, Color color) {
    MeshPart part;
    part.primitive = type;
    part.position = at;
    part.rotation = Quaternion::Euler(degrees);
    part.scale = scale;
    part.color = color;
    return part;
}

// A little cart: a squashed box body on a ground slab, turned wheels, a leaning pole with a
// ball and, nearest the camera, a see-through pane (last, so drawn one by one it is also the
// last thing drawn).
std::vector<MeshPart> CartParts() {
    return {
        Part(PrimitiveType::Box, {0, -1.2f, 0}, {0, 0, 0}, {6, 0.2f, 4}, {0.3f, 0.6f, 0.2f, 1}),
        Part(PrimitiveType::Box, {0, 0, 0}, {0, 25, 0}, {2, 0.8f, 1.2f}, {0.7f, 0.3f, 0.2f, 1}),
        Part(PrimitiveType::Cylinder, {-0.9f, -0.6f, -0.7f}, {90, 0, 0}, {0.8f, 0.1f, 0.8f},
             {0.2f, 0.2f, 0.2f, 1}),
        Part(PrimitiveType::Sphere, {0.9f, 0.9f, 0}, {0, 0, 0}, {0.5f, 0.7f, 0.5f},
             {0.9f, 0.8f, 0.2f, 1}),
        Part(PrimitiveType::Capsule, {-0.6f, 0.8f, 0.2f}, {0, 0, 30}, {0.2f, 0.4f, 0.2f},
             {0.5f, 0.4f, 0.3f, 1}),
        Part(PrimitiveType::Cone, {0.2f, 1.2f, -0.3f}, {10, 0, 0}, {0.5f, 0.6f, 0.5f},
             {0.9f, 0.9f, 0.9f, 1}),
        Part(PrimitiveType::Box, {0.3f, 0.1f, -1.4f}, {0, 0, 0}, {1.5f, 1.0f, 0.05f},
             {0.6f, 0.8f, 1.0f, 0.45f}),
    };
}

}  // namespace

class MeshBatchRender : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        if (HasFatalFailure()) return;
        SceneObject* eye = world.CreateObject("Camera");
        eye->GetTransform().Position({1.5f, 2.5f, -6});
        eye->GetTransform().Rotation(Quaternion::Euler(18, -12, 0));
        camera = eye->AddComponent<Camera>();
        camera->backgroundColor = kSky;
        camera->farClip = 100;
        renderer->SetSun(Vector3{-0.3f, 0.85f, -0.45f}, 0.45f);
    }
    void TearDown() override {
        RenderSettings::Quality(RenderSettings::kDefaultQuality);
        GfxFixture::TearDown();
    }
    SceneObject* AddModel(std::shared_ptr<Mesh> mesh, const std::shared_ptr<Material>& material) {
        SceneObject* o = world.CreateObject("Model");
        o->GetTransform().Position({0.2f, 0, 0.5f});
        o->GetTransform().Rotation(Quaternion::Euler(0, 15, 0));
        o->GetTransform().LocalScale({1.1f, 0.9f, 1.2f});
        o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        o->AddComponent<MeshRenderer>()->material = material;
        return o;
    }
    // The cart as one model, then as one object per part under the same transform.
    void RenderBothWays(const std::shared_ptr<Material>& material, std::vector<uint8_t>& whole,
                        std::vector<uint8_t>& oneByOne) {
        SceneObject* model = AddModel(Mesh::FromParts(CartParts()), material);
        Render();
        whole = pixels;
        world.Destroy(model);
        world.Step(1.0 / 60);
        std::vector<SceneObject*> parts;
        for (const MeshPart& part : CartParts())
            parts.push_back(AddModel(Mesh::FromParts({part}), material));
        Render();
        oneByOne = pixels;
        for (SceneObject* o : parts) world.Destroy(o);
        world.Step(1.0 / 60);
    }

    Camera* camera = nullptr;
};

TEST_F(MeshBatchRender, ACompoundModelLooksAsItsPartsDrawnOneByOne) {
    struct Case {
        const char* name;
        RenderQuality quality;
        bool textured;
    };
    const Case cases[] = {
        {"low", RenderQuality::Low, false},
        {"medium, with shadows", RenderQuality::Medium, false},
        {"high, with a texture", RenderQuality::High, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSettings::Quality(c.quality);
        auto material = Material::Create({0.95f, 0.9f, 1, 1});
        if (c.textured) material->MainTexture(Texture::Filled(4, 4, 255, 200, 160));
        std::vector<uint8_t> whole, oneByOne;
        RenderBothWays(material, whole, oneByOne);
        ASSERT_EQ(whole.size(), oneByOne.size());
        int differing = 0, notSky = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            int worst = 0;
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(whole[i + k]) - int(oneByOne[i + k])));
            differing += worst > 3;
            notSky += std::abs(int(whole[i + 2]) - int(kSky.b * 255)) > 12;
        }
        // The model covers a good part of the view; a handful of pixels may round the other way
        // where two parts meet.
        EXPECT_GT(notSky, kWidth * kHeight / 8);
        EXPECT_LE(differing, kWidth * kHeight / 500) << differing;
    }
}

TEST_F(MeshBatchRender, AModelStandingOutsideTheViewButReachingIntoItIsDrawn) {
    // A long rail whose origin is far off to the left; its far end crosses the middle.
    camera->GetTransform().Position({0, 0, 0});
    camera->GetTransform().Rotation(Quaternion::Identity());
    const Color rail{0.8f, 0.2f, 0.1f, 1};
    renderer->SetSun({0, 0, -1}, 0.4f);
    for (bool compound : {false, true}) {
        SCOPED_TRACE(compound ? "compound" : "lone box");
        std::vector<MeshPart> parts = {
            Part(PrimitiveType::Box, {20, 0, 0}, {0, 0, 0}, {44, 1, 1}, Color::White())};
        if (compound)
            parts.push_back(
                Part(PrimitiveType::Box, {0, 3, 0}, {0, 0, 0}, {1, 1, 1}, Color::White()));
        SceneObject* o = world.CreateObject("Rail");
        o->GetTransform().Position({-40, 0, 10});
        o->AddComponent<MeshFilter>()->mesh = Mesh::FromParts(parts);
        o->AddComponent<MeshRenderer>()->material = Material::Create(rail);
        Render();
        EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), rail, 3));
        world.Destroy(o);
        world.Step(1.0 / 60);
    }
}
