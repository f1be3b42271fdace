// Render components headless: materials shared by every renderer and scene, private copies,
// particle effects on game time, line renderers and camera culling distances.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/assets/AssetDatabase.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/platform/EngineTestKit.h"

namespace platform {
namespace {

using enginetest::StepFrames;
const std::filesystem::path kRenderPackage = std::filesystem::path(TILLBROOK_TEST_DATA) / "render";

template <class T>
T* On(World& world, const char* object) {
    SceneObject* o = world.Find(object);
    return o ? o->GetComponent<T>() : nullptr;
}

TEST(RenderMaterial, SharedByEveryRendererAndSceneOwnCopiesIsolate) {
    SceneLibrary scenes(kRenderPackage);
    World world;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Yard"));
    auto* barn = On<MeshRenderer>(world, "Barn");
    auto* fence = On<MeshRenderer>(world, "Fence");
    auto* sign = On<SpriteRenderer>(world, "Sign");
    ASSERT_TRUE(barn && fence && sign);
    const std::shared_ptr<Material> paint = barn->SharedMaterial();
    ASSERT_TRUE(paint);
    EXPECT_EQ(fence->SharedMaterial(), paint);
    EXPECT_EQ(sign->SharedMaterial(), paint);
    ASSERT_TRUE(barn->DrawnMesh());
    EXPECT_EQ(barn->DrawnMesh()->Parts().size(), 2u);
    EXPECT_EQ(sign->color, *Color::FromHex("#FFCC00"));

    // A new main texture on the shared material shows on every renderer that uses it.
    auto painted = Texture::Filled(1, 1, 200, 40, 30);
    fence->SharedMaterial()->MainTexture(painted);
    EXPECT_EQ(barn->SharedMaterial()->MainTexture(), painted);
    EXPECT_EQ(sign->SharedMaterial()->MainTexture(), painted);

    // An own copy changes this renderer only, and stays its own on later requests.
    std::shared_ptr<Material> own = sign->OwnMaterial();
    EXPECT_NE(own, paint);
    EXPECT_EQ(own->MainTexture(), painted);
    own->Color({1, 0, 0, 1});
    EXPECT_EQ(sign->OwnMaterial(), own);
    EXPECT_EQ(sign->SharedMaterial(), own);
    EXPECT_EQ(paint->Color(), (Color{0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(barn->SharedMaterial()->Color(), (Color{0.5f, 0.5f, 1, 1}));
    // Setting a shared material again drops the copy.
    sign->SharedMaterial(paint);
    EXPECT_FALSE(sign->HasOwnMaterial());
    EXPECT_NE(sign->OwnMaterial(), own);

    // Through a scene with nothing using it and a release of unused assets, the next scene
    // still gets the same material with the texture it was given.
    world.LoadScene("Empty");
    world.Step(1.0 / 60);
    AssetDatabase::Instance().ReleaseUnused();
    world.LoadScene("Shed");
    world.Step(1.0 / 60);
    auto* door = On<MeshRenderer>(world, "Door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->SharedMaterial(), paint);
    EXPECT_EQ(door->SharedMaterial()->MainTexture(), painted);

    // A renderer without a material gets a white one of its own.
    door->SharedMaterial(nullptr);
    ASSERT_TRUE(door->OwnMaterial());
    EXPECT_EQ(door->OwnMaterial()->Color(), Color::White());
    // Visible is the enabled flag.
    door->Visible(false);
    EXPECT_FALSE(door->IsEnabled());
    EXPECT_FALSE(door->IsDrawn());
}

TEST(RenderParticles, StopAndPlayReachChildrenAndADurationEnds) {
    World world;
    SceneObject* root = world.CreateObject("Plough");
    SceneObject* dust = world.CreateObject("Dust", root);
    SceneObject* spray = world.CreateObject("Spray", dust);
    SceneObject* off = world.CreateObject("Off", root);
    root->SetActive(false);  // fields are set before the systems wake, as scene data does
    auto* main = root->AddComponent<ParticleSystem>();
    auto* child = dust->AddComponent<ParticleSystem>();
    auto* grandchild = spray->AddComponent<ParticleSystem>();
    off->SetActive(false);
    auto* inactive = off->AddComponent<ParticleSystem>();
    for (ParticleSystem* p : {main, child, grandchild, inactive}) p->playOnAwake = false;
    root->SetActive(true);
    StepFrames(world, 1);
    EXPECT_FALSE(main->IsPlaying());

    main->Play();
    EXPECT_TRUE(main->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    EXPECT_FALSE(inactive->IsPlaying());  // an inactive object plays nothing
    StepFrames(world, 30);
    EXPECT_GT(main->ParticleCount(), 0);

    child->Stop();  // a child stops on its own, and its children with it
    EXPECT_TRUE(main->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    main->Stop();
    EXPECT_FALSE(main->IsPlaying());
    EXPECT_TRUE(main->IsAlive());  // what is out lives its life
    StepFrames(world, 61);
    EXPECT_FALSE(main->IsAlive());
    EXPECT_EQ(main->ParticleCount(), 0);

    // A system that does not loop stops by itself after its duration, in game time.
    child->loop = false;
    child->duration = 0.5f;
    child->emissionRate = 100;
    child->Play();
    world.SetTimeScale(0);
    StepFrames(world, 60);
    EXPECT_TRUE(child->IsPlaying());  // paused game time holds it
    EXPECT_EQ(child->ParticleCount(), 0);
    world.SetTimeScale(1);
    StepFrames(world, 29);  // 0.483 s
    EXPECT_TRUE(child->IsPlaying());
    StepFrames(world, 1);  // 0.5 s
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_NEAR(child->ParticleCount(), 50, 1);
    child->Play();  // and plays again from the start
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FLOAT_EQ(child->PlayTime(), 0);
}

TEST(RenderParticles, PlayOnAwakePlaysWhenEnabledAndDisablingClears) {
    World world;
    SceneObject* milk = world.CreateObject("Milk");
    milk->SetActive(false);
    auto* stream = milk->AddComponent<ParticleSystem>();  // playOnAwake by default
    EXPECT_FALSE(stream->IsPlaying());
    milk->SetActive(true);
    EXPECT_TRUE(stream->IsPlaying());
    StepFrames(world, 10);
    EXPECT_GT(stream->ParticleCount(), 0);
    milk->SetActive(false);
    EXPECT_FALSE(stream->IsAlive());
    milk->SetActive(true);
    EXPECT_TRUE(stream->IsPlaying());
}

TEST(RenderLine, CountPointsAndWidths) {
    SceneLibrary scenes(kRenderPackage);
    World world;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Yard"));
    auto* line = On<LineRenderer>(world, "Route");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), (Vector3{1, 0, 2}));
    EXPECT_FLOAT_EQ(line->StartWidth(), 0.5f);
    EXPECT_FLOAT_EQ(line->EndWidth(), 0.25f);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.375f);

    line->PositionCount(5);  // grows with points at the origin
    EXPECT_EQ(line->GetPosition(1), (Vector3{1, 0, 0}));
    EXPECT_EQ(line->GetPosition(4), Vector3{});
    line->SetPosition(4, {7, 1, 7});
    line->SetPosition(5, {9, 9, 9});   // outside: ignored
    line->SetPosition(-1, {9, 9, 9});  // outside: ignored
    EXPECT_EQ(line->GetPosition(4), (Vector3{7, 1, 7}));
    EXPECT_EQ(line->GetPosition(5), Vector3{});
    line->PositionCount(2);  // shrinks keeping the first points
    EXPECT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), (Vector3{1, 0, 0}));
    line->PositionCount(-3);
    EXPECT_EQ(line->PositionCount(), 0);
    const Vector3 path[] = {{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 0, 9}};
    line->SetPositions(path);
    EXPECT_EQ(line->PositionCount(), 4);
    EXPECT_EQ(line->GetPosition(3), (Vector3{5, 0, 9}));
    line->StartWidth(2);
    line->EndWidth(-1);
    EXPECT_FLOAT_EQ(line->StartWidth(), 2);
    EXPECT_FLOAT_EQ(line->EndWidth(), 0);
}

TEST(RenderCamera, CullDistancesPerLayerAndTheMainCamera) {
    SceneLibrary scenes(kRenderPackage);
    World world;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Yard"));
    auto* cam = On<Camera>(world, "Camera");
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 50);
    // The scene gave three distances; the camera always holds 32, the rest 0 (far clip).
    ASSERT_EQ(cam->LayerCullDistances().size(), 32u);
    EXPECT_FLOAT_EQ(cam->LayerCullDistances()[1], 30);
    EXPECT_FLOAT_EQ(cam->LayerCullDistances()[31], 0);

    const std::vector<float> distances = {0, 0, 0, 0, 0, 0, 0, 0, 150, 60, -5};
    cam->LayerCullDistances(distances);
    EXPECT_FLOAT_EQ(cam->LayerCullDistances()[8], 150);
    EXPECT_FLOAT_EQ(cam->LayerCullDistances()[10], 0);  // negative: far clip
    EXPECT_FLOAT_EQ(cam->LayerCullDistances()[1], 0);   // replaced, not merged
    const struct {
        int layer;
        float distance;
        bool drawn;
    } cases[] = {{9, 59, true},  {9, 61, false},  {8, 149, true},  {8, 151, false},
                 {0, 399, true}, {0, 401, false}, {10, 300, true}, {3, 0.1f, false},
                 {32, 1, false}, {-1, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(cam->Draws(c.layer, c.distance), c.drawn) << c.layer << " at " << c.distance;
    EXPECT_FLOAT_EQ(cam->EffectiveCullDistance(9), 60);
    EXPECT_FLOAT_EQ(cam->EffectiveCullDistance(0), 400);
    std::vector<float> tooMany(40, 7.0f);
    cam->LayerCullDistances(tooMany);
    EXPECT_EQ(cam->LayerCullDistances().size(), 32u);
    cam->cullingMask = ~(1 << 5);
    EXPECT_FALSE(cam->Draws(5, 1));
    EXPECT_TRUE(cam->Draws(4, 1));

    // Main: the tagged camera first, else the first enabled one; absent when none is on.
    EXPECT_EQ(Camera::Main().Get(), cam);
    SceneObject* other = world.CreateObject("Spare");
    auto* spare = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main().Get(), cam);
    cam->GameObject().SetTag("Untagged");
    EXPECT_EQ(Camera::Main().Get(), cam);  // enabled first
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main().Get(), spare);
    other->SetTag("MainCamera");
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::Main().Get(), spare);
    other->SetActive(false);
    cam->GameObject().SetActive(false);
    EXPECT_FALSE(Camera::Main());
}

}  // namespace
}  // namespace platform
