// The farmer, IK, footprint and widget components as scene data sets and binds them: every
// field read by name, every bound method reached from one button's callbacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/ButtonPress.h"
#include "farming/FarmCharacter.h"
#include "farming/FillText.h"
#include "farming/FootstepsManager.h"
#include "farming/IKHandler.h"
#include "farming/TagSelector.h"
#include "platform/animation/Animator.h"
#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Material.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/farming/FarmingTestKit.h"
#include "tests/platform/Presses.h"

namespace {

using platform::AvatarIKGoal;
using platform::Color;
using platform::SceneObject;

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "farming" / "farmer";

// Finds the object at a path and returns its T component, naming the path when either is missing.
// The checks are EXPECT because gtest's ASSERT macros need a function that returns void. The path
// must lead to an object that carries T, since the reference is taken whatever the checks report.
template <class T>
T& On(platform::World& world, const char* path) {
    SceneObject* o = world.Find(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
}

TEST(WidgetsScene, FieldsAndBoundMethodsReachTheComponents) {
    platform::InstallPreferences(nullptr);
    StaticVariables::CurrentPlayer(1);
    // 2400 / 1080 is about 2.22, wide enough for the fitter to set the canvas match to 1. The size
    // has to be in place before the first step.
    platform::Device::ScreenSize(2400, 1080);
    // Switched off first, so that finding it on after the first step shows the scene's own
    // component did it.
    platform::Device::NeverSleep(false);
    platform::UIEvents::Reset();
    platform::SceneLibrary library(kPackage);
    std::vector<std::string> errors;
    ASSERT_TRUE(library.Validate("Farmyard", errors)) << ::testing::PrintToString(errors);

    platform::World world;
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Farmyard"));
    world.Step(farmingtest::kFrame);

    EXPECT_TRUE(platform::Device::NeverSleep());
    EXPECT_FLOAT_EQ(On<platform::CanvasScaler>(world, "Canvas").MatchWidthOrHeight(), 1);
    EXPECT_EQ(On<platform::Text>(world, "Canvas/Progress/Label").text, "25.00%");
    EXPECT_TRUE(On<TagSelector>(world, "Gate").UseDefaultTagFieldDrawer);

    auto& animator = On<platform::Animator>(world, "Farmer");
    auto& ik = On<IKHandler>(world, "Farmer");
    // The left hand starts with its weights on and the right foot with 0. The click further down
    // reverses which handle is active.
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.9f);
    EXPECT_FLOAT_EQ(animator.GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.6f);
    EXPECT_FLOAT_EQ(animator.GetIKPosition(AvatarIKGoal::LeftHand).x, 1);
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightFoot), 0);
    EXPECT_FLOAT_EQ(animator.GetIKPosition(AvatarIKGoal::RightFoot).z, 1);
    EXPECT_FLOAT_EQ(animator.GetLookAtWeight(), 0);

    auto& trail = On<FootstepsManager>(world, "Trail");
    const auto colour = [&](const char* print) {
        return On<platform::SpriteRenderer>(world, print).OwnMaterial()->Color();
    };
    EXPECT_EQ(colour("Trail/Left"), (Color{0, 0, 1, 1}));  // phase set false in the scene
    EXPECT_EQ(colour("Trail/Right"), (Color{0, 1, 0, 1}));
    for (int i = 0; i < 33; ++i) world.Step(farmingtest::kFrame);  // past 0.5 s
    EXPECT_TRUE(trail.togggle);
    EXPECT_EQ(colour("Trail/Left"), (Color{0, 1, 0, 1}));

    platform::Device::ScreenSize(1600, 1200);
    // 1600 / 1200 is about 1.33, too narrow for the fitter to touch the match. With the size left
    // at 2400 x 1080 a fitter run by the click would write 1, so the 0.3 found at the end shows
    // the narrow case.
    On<platform::CanvasScaler>(world, "Canvas").MatchWidthOrHeight(0.3f);
    ASSERT_TRUE(presses::Click(*world.Find("Canvas/Wave")));
    world.Step(farmingtest::kFrame);

    EXPECT_EQ(animator.GetInteger("Anim"), 2);
    EXPECT_EQ(animator.CurrentState(), "Milk");
    EXPECT_NE(world.Find("Farmer/Milkmaid"), nullptr);  // the only one left to show
    EXPECT_EQ(world.Find("Farmer/Player1"), nullptr);
    EXPECT_FALSE(On<FarmCharacter>(world, "Farmer").FemaleCharacters.empty());
    // Handle 0 is now off and handle 1 on, yet both point at the pail: an inactive handle still
    // takes the new target.
    EXPECT_FALSE(ik.IKHandles[0].IKActive);
    EXPECT_TRUE(ik.IKHandles[1].IKActive);
    const platform::Transform* pail = &world.Find("Pail")->GetTransform();
    EXPECT_EQ(ik.IKHandles[0].IKTransform.Get(), pail);  // the left hand
    EXPECT_EQ(ik.IKHandles[1].IKTransform.Get(), pail);  // the right foot
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightFoot), 0.5f);
    EXPECT_FLOAT_EQ(animator.GetIKRotationWeight(AvatarIKGoal::RightFoot), 0.25f);
    EXPECT_FLOAT_EQ(animator.GetIKPosition(AvatarIKGoal::RightFoot).x, -1);
    EXPECT_FLOAT_EQ(animator.GetLookAtWeight(), 1);
    EXPECT_FLOAT_EQ(animator.GetLookAtPosition().z, 4);
    EXPECT_TRUE(On<ButtonPress>(world, "Canvas/Brake").buttonPressed);
    EXPECT_FLOAT_EQ(On<platform::CanvasScaler>(world, "Canvas").MatchWidthOrHeight(), 0.3f);

    // The sign starts at 45 degrees and turns 100 a second. The world has taken 35 steps by now (1
    // + 33 + 1); at sixty a second that is 0.583 s, so a yaw of about 103.3, well below the wrap
    // at 360.
    const float yaw = world.Find("Sign")->GetTransform().EulerAngles().y;
    EXPECT_NEAR(yaw, 45 + 100 * world.Clock().time, 0.1);

    // Screen size, sleep flag, pointer state and preferences belong to the process, not to this
    // world, so they are put back for the tests that follow.
    platform::Device::NeverSleep(false);
    platform::Device::ScreenSize(1920, 1080);
    platform::UIEvents::Reset();
    platform::InstallPreferences(nullptr);
}

}  // namespace
