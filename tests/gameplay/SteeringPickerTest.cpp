// The steering picker in the packaged gameplay scene, reached through the pause panel: it
// opens on the stored scheme, and a press on a scheme stores it, sets the vehicle kit's
// scheme and gives that button alone the chosen look.

#include <gtest/gtest.h>

#include <string>

#include "core/StaticVariables.h"
#include "gameplay/ControlHandler.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace {

class SteeringPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
        platform::InstallPhysics(world);
        platform::InstallInput(world);
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(0);
        StaticVariables::Control(2);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        for (int i = 0; i < 90; ++i) world.Step(coretest::kFrame);
        ASSERT_TRUE(presses::Click(*world.Find("HUD/ObjectivePanel/OkBtn")));
    }
    void TearDown() override {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
    }
    void Pause() {
        ASSERT_TRUE(presses::Click(*world.Find("HUD/HUDCanvas/PauseBtn")));
        world.Step(coretest::kFrame);
    }
    // The scheme whose button has the chosen look, -1 when not exactly one has it.
    int Highlighted() const {
        const ControlHandler* picker = ControlHandler::Instance.Get();
        int chosen = -1;
        for (int i = 0; i < 4; ++i) {
            const auto* button = world.Find(kPicker + std::to_string(i));
            if (!button) return -1;
            const auto sprite = button->GetComponent<platform::Image>()->GetSprite();
            if (sprite == picker->ControlOn) {
                if (chosen >= 0) return -1;
                chosen = i;
            } else if (sprite != picker->ControlOff) {
                return -1;
            }
        }
        return chosen;
    }

    static constexpr const char* kPicker = "HUD/PausePanel/ControlPicker/Scheme";
    platform::World world;
    platform::SceneLibrary library{platform::PackageRoot()};
};

}  // namespace

TEST_F(SteeringPickerTest, ThePausePanelsPickerStoresAndShowsTheChosenScheme) {
    Pause();
    const ControlHandler* picker = ControlHandler::Instance.Get();
    ASSERT_NE(picker, nullptr);
    // The main menu's choice looks, two distinct sprites.
    ASSERT_TRUE(picker->ControlOn && picker->ControlOff);
    EXPECT_NE(picker->ControlOn->Texture(), picker->ControlOff->Texture());
    EXPECT_EQ(Highlighted(), 2);

    for (const int scheme : {1, 3, 0, 2}) {
        SCOPED_TRACE(scheme);
        ASSERT_TRUE(presses::Click(*world.Find(kPicker + std::to_string(scheme))));
        EXPECT_EQ(StaticVariables::Control(), scheme);
        EXPECT_EQ(platform::kits::VehicleSettings::MobileController(), scheme);
        EXPECT_EQ(Highlighted(), scheme);
    }

    // Resuming and pausing again shows the stored scheme.
    ASSERT_TRUE(presses::Click(*world.Find(kPicker + std::string("1"))));
    ASSERT_TRUE(presses::Click(*world.Find("HUD/PausePanel/ResumeBtn")));
    Pause();
    EXPECT_EQ(Highlighted(), 1);
}
