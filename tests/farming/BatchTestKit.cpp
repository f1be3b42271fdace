/*
 * Loads a fixture scene into a world of its own and drives it for the tests. The constructor
 * clears the shared instances, installs physics, input and the scene source, and only then loads;
 * the destructor clears the shared state again so that none passes to the next test. Touch and
 * Park set the tractor's position directly and then step the world, because triggers are noticed
 * only as the physics runs.
 */
#include "tests/farming/BatchTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Image.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace batchtest {

namespace {

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "farming" / "batches";
const platform::Vector3 kParking{-50, 0, -50};
// Where a batch's plot has its middle, in the batch's space (plots reach back from their
// origin along -X and forward along +Z).
const platform::Vector3 kPlotMiddle{-2.5f, 0.5f, 2.5f};

}  // namespace

Farm::Farm(std::string_view scene) : library_(kPackage) {
    coretest::ResetProcessState();
    FarmingHandler::Instance.Reset();
    platform::InstallPhysics(world);
    input = std::make_shared<platform::ScriptedInput>();
    platform::InstallInput(world, input);
    world.SetSceneSource(&library_);
    EXPECT_TRUE(world.LoadSceneNow(scene));
    Frames(1);  // Start
}

Farm::~Farm() {
    platform::Input::Reset();
    coretest::ResetProcessState();
    FarmingHandler::Instance.Reset();
}

// Matches the part before the first slash against the root objects and hands the rest to
// FindChild, so "Tractor/Dust/Spray" looks for "Dust/Spray" under Tractor. A missing path fails
// the test but does not end it, and null is returned.
platform::SceneObject* Farm::Find(std::string_view path) const {
    platform::SceneObject* found = nullptr;
    for (const auto& root : world.Roots()) {
        const size_t slash = path.find('/');
        if (root->Name() != path.substr(0, slash)) continue;
        found =
            slash == std::string_view::npos ? root.get() : root->FindChild(path.substr(slash + 1));
        if (found) break;
    }
    EXPECT_NE(found, nullptr) << path;
    return found;
}

platform::Image& Farm::Fill() const {
    return *Find("HUD/Fill")->GetComponent<platform::Image>();
}

SoundHandler* Farm::AddSoundPlayer() {
    SoundHandler::Instance.Reset();
    platform::World::BuildScope scope(world);
    platform::SceneObject* o = world.CreateObject("Sound");
    auto* sound = o->AddComponent<SoundHandler>();
    sound->ClipSource = world.CreateObject("Effects", o)->AddComponent<platform::AudioSource>();
    sound->Batch = gameplaytest::PackagedClip("batch.wav");
    return sound;
}

void Farm::Touch(platform::SceneObject* batch) {
    platform::Transform& tractor = Tractor().GetTransform();
    // Moving the tractor carries the tool along at this offset, so subtracting it puts the tool,
    // not the tractor's origin, on the plot's middle.
    const platform::Vector3 toolFromTractor =
        Find("Tractor/Tool")->GetTransform().Position() - tractor.Position();
    tractor.Position(batch->GetTransform().TransformPoint(kPlotMiddle) - toolFromTractor);
    Frames(3);  // at least two physics steps
}

void Farm::Park() {
    Tractor().GetTransform().Position(kParking);
    Frames(3);
}

void Farm::Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
}

void Farm::Seconds(double seconds) {
    // Rounds to the nearest frame, since truncating could lose one to floating-point error.
    Frames(static_cast<int>(std::lround(seconds / kFrame)));
}

}  // namespace batchtest
