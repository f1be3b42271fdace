// The templates the field missions ship with, built as the game builds them: what the batch
// code relies on in each.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/TemplateAsset.h"

namespace {

// The name serves twice, as the template to load and as the test's suffix. The check gets the root
// object of the built copy.
struct TemplateCase {
    const char* name;
    std::function<void(platform::SceneObject&)> check;
};

class BatchTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

}  // namespace

// Builds each template in a bare world and checks it straight after instantiating, with no frame
// stepped, so what is seen is the state the template starts in.
TEST_P(BatchTemplateTest, BuildsWithWhatTheBatchesNeed) {
    std::vector<std::string> errors;
    auto asset =
        platform::TemplateAsset::LoadFile(platform::PackageRoot(), GetParam().name, errors);
    // A failed load prints the collected errors and stops the test before the missing asset is
    // used.
    ASSERT_TRUE(asset) << ::testing::PrintToString(errors);
    platform::World world;
    platform::SceneObject* copy = world.Instantiate(*asset);
    GetParam().check(*copy);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, BatchTemplateTest,
    ::testing::Values(
        TemplateCase{"ArrowBounce",
                     [](platform::SceneObject& arrow) {
                         EXPECT_TRUE(arrow.CompareTag("Arrow")) << "working a batch hides it";
                         EXPECT_NE(arrow.GetComponent<platform::MeshRenderer>(), nullptr);
                     }},
        TemplateCase{"FarmEffect",
                     [](platform::SceneObject& effect) {
                         auto* burst = effect.GetComponent<platform::ParticleSystem>();
                         // Leaves only this check function when it fails, which is enough to keep
                         // the lines below from using a null pointer.
                         ASSERT_NE(burst, nullptr);
                         EXPECT_FALSE(burst->loop) << "one burst per worked batch";
                         // Nothing starts the effect here, so it has to play of its own accord
                         // once instantiated.
                         EXPECT_TRUE(burst->IsPlaying()) << "plays as it is dropped";
                     }},
        TemplateCase{"HayPack",
                     [](platform::SceneObject& pack) {
                         auto* body = pack.GetComponent<platform::Rigidbody>();
                         ASSERT_NE(body, nullptr) << "the throw is a force on its body";
                         // A kinematic body does not answer to forces, so the throw would leave
                         // the pack where it is.
                         EXPECT_FALSE(body->isKinematic);
                         EXPECT_NE(pack.GetComponent<platform::BoxCollider>(), nullptr);
                         EXPECT_EQ(pack.GetTransform().LocalEulerAngles(), platform::Vector3{})
                             << "thrown along the baler's own forward";
                     }}),
    [](const auto& info) { return std::string(info.param.name); });
