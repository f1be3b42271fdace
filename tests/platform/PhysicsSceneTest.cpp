// Scene data declares colliders and bodies by their field names; a loaded scene collides,
// reports triggers and gives the navigation mesh its ground.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/platform/EngineTestKit.h"

namespace platform {
namespace {

// Writes a small scene library to a temporary directory, loads it through SceneLibrary into a
// World with physics and navigation installed, and checks what came out. The scene text uses each
// component's field names as keys, so the test covers the path from JSON to component fields, then
// to simulated bodies, trigger overlaps and a navigation path. Both systems are installed before
// the scene is loaded. The expected numbers in the test body are worked out from the positions and
// sizes in this text, so the two must be edited together.
constexpr const char* kScene = R"({
  "scene": "Yard",
  "objects": [
    { "id": "ground", "position": [0, -0.5, 0], "components": [
      { "type": "BoxCollider", "size": [30, 1, 30], "walkable": true } ] },
    { "id": "barn", "position": [0, 1, 0], "components": [
      { "type": "BoxCollider", "size": [4, 2, 12] } ] },
    { "id": "gate", "position": [8, 1, 0], "layer": 3, "components": [
      { "type": "SphereCollider", "radius": 1.5, "center": [0, 0.5, 0], "isTrigger": true } ] },
    { "id": "cart", "position": [8, 5, 0], "components": [
      { "type": "Rigidbody", "mass": 3, "useGravity": true, "isKinematic": false,
        "drag": 0, "angularDrag": 0.05, "freezeRotation": true },
      { "type": "CapsuleCollider", "radius": 0.4, "height": 1.6, "direction": 2 } ] }
  ] })";

class PhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // Process id and counter together keep apart the directories of test processes running
        // side by side and of several tests in one process.
        root_ =
            std::filesystem::temp_directory_path() /
            ("tillbrook_physics_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(root_ / "scenes");
        std::ofstream(root_ / "scenes/build_order.json") << R"({"scenes": ["Yard"]})";
        std::ofstream(root_ / "scenes/Yard.json") << kScene;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, so clean-up cannot
        // fail the test.
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
};

TEST_F(PhysicsSceneTest, LoadedSceneCollidesReportsAndCarriesTheGround) {
    SceneLibrary library(root_);
    std::vector<std::string> errors;
    ASSERT_TRUE(library.Validate("Yard", errors)) << (errors.empty() ? "" : errors.front());

    World world;
    InstallPhysics(world);
    InstallNavigation(world);
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Yard"));

    SceneObject* cart = world.Find("cart");
    SceneObject* gate = world.Find("gate");
    ASSERT_TRUE(cart && gate);
    const Rigidbody* rb = cart->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->Mass(), 3);
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_EQ(cart->GetComponent<CapsuleCollider>()->Direction(), 2);
    EXPECT_TRUE(gate->GetComponent<Collider>()->IsTrigger());
    // Ground, barn, gate and cart carry one collider each; the trigger is counted like the solids.
    EXPECT_EQ(PhysicsWorld::Of(world)->ColliderCount(), 4u);

    enginetest::StepFrames(world, 120);  // two seconds: the cart falls through the gate
    // The capsule lies along Z (direction 2) and freezeRotation keeps it so, hence its centre
    // rests one radius, 0.4, above the ground's top at y = 0.
    EXPECT_NEAR(cart->GetTransform().Position().y, 0.4f, 0.05f);  // resting on the ground
    EXPECT_EQ(PhysicsWorld::Of(world)->OverlapCount(), 1u);       // inside the gate

    NavMeshPath path;
    // The straight line along z = 0 runs into the barn, which covers x -2 to 2 and z -6 to 6, so a
    // two-corner path would mean it was ignored.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {-8 + 16, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_GE(path.Corners().size(), 3u);  // around the barn
}

}  // namespace
}  // namespace platform
