// The driving, walking, riding and camera kits: the vehicle model and its reactivation, the
// driving camera, hold buttons, the track pad's per-frame swipe and the follow rig's snap.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/kits/HoldButton.h"
#include "platform/kits/HorseController.h"
#include "platform/kits/KitMath.h"
#include "platform/kits/TrackPad.h"
#include "platform/kits/VehicleCamera.h"
#include "platform/kits/VehicleController.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/kits/WalkingController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/EngineTestKit.h"
#include "tests/platform/Presses.h"

using namespace platform;
using namespace platform::kits;
using enginetest::StepFrames;

namespace {

// Each test gets its own world and scripted input, but the screen size, the pointer events and the
// input source are reached through static calls. SetUp therefore puts them in a known state, and
// TearDown clears the last two.
class Kits : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed screen size keeps the pointer coordinates used in the tests in line with the
        // element rectangles.
        Device::ScreenSize(1920, 1080);
        input = std::make_shared<ScriptedInput>();
        InstallInput(world, input);
    }
    void TearDown() override {
        // Some tests end with a finger still down. The reset runs while the world still exists,
        // since members are destroyed after TearDown, and keeps that press and the input source
        // out of the next test.
        UIEvents::Reset();
        Input::Reset();
    }

    SceneObject* AddElement(SceneObject* parent, const char* name, Vector2 pos, Vector2 size) {
        SceneObject* o = world.CreateObject(name, parent);
        auto* rect = o->AddComponent<UIRect>();
        // With anchors and pivot at (0, 0), the position is the element's lower left corner. An
        // element at {400, 0} of size {200, 200} covers x from 400 to 600, so a press at {500,
        // 100} hits its centre.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = size;
        rect->anchoredPosition = pos;
        o->AddComponent<Image>();
        return o;
    }

    World world;
    std::shared_ptr<ScriptedInput> input;
};

// Reads, in its Update, what a game component would read from a track pad.
class PadReader : public Component {
    TB_CLASS(PadReader, Component)
    Handle<TrackPad> pad;
    std::vector<float> deltas;
    // One entry per frame, zero when nothing moved, so the list shows both the size of a swipe and
    // the frame in which it was seen.
    void Update() override { deltas.push_back(pad->HorizontalDelta()); }
};
void PadReader::Reflect(ClassBuilder<PadReader>&) {}
TB_REGISTER_CLASS(PadReader)

float HeadingOf(const SceneObject& o) {
    // The result is in degrees: an object turned by Euler(0, 90, 0) is expected to read 90 below.
    return platform::kits::detail::Heading(o.GetTransform().Rotation());
}

}  // namespace

TEST_F(Kits, VehicleDrivesFromThrottleBrakeAndSteer) {
    struct Case {
        const char* name;
        float throttle, brake, steer;
        bool canControl;
        int frames;
        float speed;  // m/s at the end
        bool turned;  // heading changed
    };
    // Defaults: 5 m/s^2, 16 m/s forward, 5 m/s backwards.
    const Case cases[] = {
        {"throttle accelerates", 1, 0, 0, true, 60, 5, false},
        {"up to top speed", 1, 0, 0, true, 600, 16, false},
        {"half throttle, half the pull", 0.5f, 0, 0, true, 60, 2.5f, false},
        {"reverse", -1, 0, 0, true, 600, -5, false},
        {"brake holds it", 1, 1, 0, true, 60, 0, false},
        {"no driver", 1, 0, 0, false, 60, 0, false},
        {"standing still does not turn", 0, 0, 1, true, 60, 0, false},
        {"moving turns", 1, 0, 1, true, 60, 5, true},
    };
    // The cases share one world and one input. All three axes are set every time, so no value
    // carries over from the case before.
    for (const Case& c : cases) {
        SceneObject* car = world.CreateObject(c.name);
        auto* vehicle = car->AddComponent<VehicleController>();
        vehicle->canControl = c.canControl;
        input->SetAxis(InputAxis::Throttle, c.throttle);
        input->SetAxis(InputAxis::Brake, c.brake);
        input->SetAxis(InputAxis::Steer, c.steer);
        StepFrames(world, c.frames);
        // 60 frames are one second, so full throttle gives 5 m/s and half gives 2.5. 600 frames
        // would give 50 m/s without a limit, which is why those cases end at 16 and -5.
        EXPECT_NEAR(vehicle->Speed(), c.speed, 1e-3f) << c.name;
        EXPECT_EQ(std::fabs(HeadingOf(*car)) > 1, c.turned) << c.name;
        // An unturned car faces +z, so forward speed must show as a growing z. Turning cars are
        // left out because their path curves, and standing or reversing ones because their z does
        // not grow.
        if (c.speed > 0 && !c.turned) {
            EXPECT_GT(car->GetTransform().Position().z, 0) << c.name;
        }
        // Otherwise the cars of earlier cases would go on driving from the same axes.
        world.Destroy(car);
    }
}

TEST_F(Kits, VehicleKeepsWorkingAfterDeactivateMoveReactivate) {
    SceneObject* car = world.CreateObject("Tractor");
    auto* vehicle = car->AddComponent<VehicleController>();
    input->SetAxis(InputAxis::Throttle, 1);
    StepFrames(world, 60);
    ASSERT_NEAR(vehicle->Speed(), 5, 1e-3f);

    // How the game places a vehicle: off, move, on.
    car->SetActive(false);
    // The throttle stays at 1 while the car is off, so speed gained or kept in these frames would
    // show up in the check after it returns.
    StepFrames(world, 10);
    car->GetTransform().SetPositionAndRotation({100, 0, 50}, Quaternion::Euler(0, 90, 0));
    car->SetActive(true);
    StepFrames(world, 1);
    // One frame at 5 m/s^2 gives 5 / 60, about 0.083 m/s. Had the old speed survived, this would
    // read about 5.
    EXPECT_NEAR(vehicle->Speed(), 5.0f / 60, 1e-4f);  // comes back standing, then drives
    const Vector3 p = car->GetTransform().Position();
    EXPECT_GT(p.x, 100);  // along its new heading, from its new place
    // Turned by 90 degrees, the car faces +x, so z must stay where it was put.
    EXPECT_NEAR(p.z, 50, 1e-4f);
    StepFrames(world, 59);
    // The single frame and these 59 make up a full second of acceleration from rest, back to 5
    // m/s.
    EXPECT_NEAR(vehicle->Speed(), 5, 1e-3f);

    // Moved while active (a respawn): it stops there and drives on.
    car->GetTransform().Position({0, 0, 0});
    StepFrames(world, 1);
    EXPECT_NEAR(vehicle->Speed(), 5.0f / 60, 1e-4f);
    // Before the move x was above 100. From rest, one frame covers only about 0.0014 m (0.083 /
    // 60), so a small x means that the new place was kept and not overwritten by the old one.
    EXPECT_LT(car->GetTransform().Position().x, 0.01f);
}

TEST_F(Kits, VehicleCameraSitsBehindAndAboveItsTarget) {
    SceneObject* car = world.CreateObject("Car");
    car->GetTransform().SetPositionAndRotation({0, 0, 10}, Quaternion::Euler(0, 90, 0));
    // The camera below is given no target, so this controller is what lets it find the car.
    car->AddComponent<VehicleController>();
    SceneObject* cam = world.CreateObject("DriveCamera");
    auto* camera = cam->AddComponent<VehicleCamera>();  // no target: the controllable vehicle
    camera->TPSDistance(8);
    camera->TPSHeight(3);
    // A single frame has to be enough: the camera starts in its place behind the car and does not
    // glide there.
    StepFrames(world, 1);
    // The car at (0, 0, 10) faces +x, so 8 behind it is x = -8, and the height of 3 goes on top:
    // (-8, 3, 10).
    EXPECT_TRUE(Vector3::ApproxEqual(cam->GetTransform().Position(), {-8, 3, 10}, 1e-4f));
    EXPECT_NEAR(HeadingOf(*cam), 90, 1e-3f);
    EXPECT_FLOAT_EQ(camera->TPSDistance(), 8);
    EXPECT_FLOAT_EQ(camera->TPSHeight(), 3);
}

TEST_F(Kits, HoldButtonIsPressedWhileHeld) {
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* milk = AddElement(canvas, "Milk", {0, 0}, {200, 200});
    auto* hold = milk->AddComponent<HoldButton>();
    SceneObject* gas = AddElement(canvas, "Gas", {400, 0}, {200, 200});
    auto* pedal = gas->AddComponent<HoldButton>();
    // Driving an axis has to be switched on for each button; Milk leaves it off and only reports
    // whether it is held.
    pedal->drivesAxis = true;
    pedal->axis = InputAxis::Throttle;

    // By object, as the bot and timelines hold it.
    ASSERT_TRUE(presses::Press(*milk));
    StepFrames(world, 5);
    EXPECT_TRUE(hold->Pressing());
    ASSERT_TRUE(presses::Release(*milk));
    // The release shows at once, without stepping a frame.
    EXPECT_FALSE(hold->Pressing());

    // By point, as a finger holds it.
    UIEvents::PointerDown({100, 100});
    StepFrames(world, 5);
    EXPECT_TRUE(hold->Pressing());
    UIEvents::PointerUp({100, 100});
    EXPECT_FALSE(hold->Pressing());

    // An on-screen pedal drives its axis while held, and lets go when it is hidden.
    UIEvents::PointerDown({500, 100}, 1);
    // The press uses pointer 1, apart from the default pointer of the lines above, and the axis
    // follows it before any frame runs.
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 1);
    gas->SetActive(false);
    // Hiding the button ends the hold although the finger is still down. Without this the throttle
    // would stay at 1 with no visible pedal to let go of.
    EXPECT_FALSE(pedal->Pressing());
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
    // The finger lifts only after the button is gone; this late release must leave the axis at
    // rest.
    UIEvents::PointerUp({500, 100}, 1);
    EXPECT_FLOAT_EQ(Input::GetAxis(InputAxis::Throttle), 0);
}

TEST_F(Kits, TrackPadReportsThisFramesSwipeOnly) {
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* padObject = AddElement(canvas, "Pad", {0, 0}, {1000, 1000});
    auto* pad = padObject->AddComponent<TrackPad>();
    AddElement(canvas, "Elsewhere", {1200, 0}, {300, 300});
    auto* reader = world.CreateObject("Reader")->AddComponent<PadReader>();
    // The reader samples the pad once per frame in its Update, while the pointer events below are
    // sent between frames.
    reader->pad = pad;

    UIEvents::PointerDown({100, 100});
    UIEvents::PointerMove({130, 120});
    UIEvents::PointerMove({150, 90});
    // The pointer went from x = 100 to 130 to 150, so the frame reports the sum, 50. The vertical
    // part of the moves does not count.
    StepFrames(world, 1);  // both moves in one frame
    StepFrames(world, 1);  // no move
    // Measured from the last position, 150, and not from where the press began: the delta is -10.
    UIEvents::PointerMove({140, 100});
    UIEvents::PointerDown({1300, 100}, 1);  // another finger, not on the pad
    // This finger moves 100 pixels in the same frame. If the pad took in foreign pointers, the
    // third entry would not be -10.
    UIEvents::PointerMove({1400, 100}, 1);
    StepFrames(world, 1);
    UIEvents::PointerUp({140, 100});
    // The jump of 260 pixels comes after the release, so the fourth entry has to be 0.
    UIEvents::PointerMove({400, 100});  // released: no swipe
    StepFrames(world, 1);
    EXPECT_EQ(reader->deltas, (std::vector<float>{50, 0, -10, 0}));
}

TEST_F(Kits, FollowRigSnapsBehindItsTargetAndTurnsWithTheTrackPad) {
    SceneObject* farmer = world.CreateObject("Farmer");
    farmer->GetTransform().SetPositionAndRotation({3, 0, 4}, Quaternion::Euler(0, 135, 0));
    SceneObject* rigObject = world.CreateObject("MainCamera");
    SceneObject* eye = world.CreateObject("Eye", rigObject);
    // The eye hangs 2 above and 4 behind the rig, so its world position shows both where the rig
    // stands and which way it faces.
    eye->GetTransform().LocalPosition({0, 2, -4});
    auto* rig = rigObject->AddComponent<FollowCameraRig>();
    rig->target = farmer;
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* padObject = AddElement(canvas, "Pad", {0, 0}, {1000, 1000});
    auto* pad = padObject->AddComponent<TrackPad>();
    rig->trackPad = pad;

    rig->SnapBehind();
    // The snap sets the target rotation at once; no frame has been stepped yet.
    EXPECT_TRUE(Quaternion::ApproxEqual(rig->TargetRotation(), Quaternion::Euler(0, 135, 0)));
    EXPECT_NEAR(rig->LookAngle(), 135, 1e-3f);
    StepFrames(world, 1);
    // The expected point is worked out from the farmer's own forward direction: 4 back along it
    // and 2 up, the eye's local offset seen from his heading.
    const Vector3 behind =
        Vector3{3, 0, 4} - farmer->GetTransform().Forward() * 4 + Vector3{0, 2, 0};
    EXPECT_TRUE(Vector3::ApproxEqual(eye->GetTransform().Position(), behind, 1e-4f));

    ASSERT_TRUE(presses::Press(*padObject));
    ASSERT_TRUE(presses::Drag(*padObject, {50, 0}));  // 0.2 degrees per pixel
    StepFrames(world, 1);
    // 50 pixels at 0.2 degrees each are 10 degrees, added to the 135 from the snap.
    EXPECT_NEAR(rig->LookAngle(), 145, 1e-3f);
    StepFrames(world, 1);
    // The finger is still down but has not moved, so the angle must hold. Applying the same swipe
    // again would give 155.
    EXPECT_NEAR(rig->LookAngle(), 145, 1e-3f);
    // The rig object itself has reached the look angle by now, not just the stored value.
    EXPECT_NEAR(HeadingOf(*rigObject), 145, 1e-3f);
}

TEST_F(Kits, WalkingAndRidingMoveOnTheGround) {
    // The camera looks along +x, so pushing the stick forward walks along +x.
    SceneObject* cameraTarget = world.CreateObject("Look");
    // The rig takes its heading from this object in SnapBehind. The walker is given no reference
    // to the rig, yet its direction must follow that heading.
    cameraTarget->GetTransform().Rotation(Quaternion::Euler(0, 90, 0));
    SceneObject* rigObject = world.CreateObject("Rig");
    auto* rig = rigObject->AddComponent<FollowCameraRig>();
    rig->target = cameraTarget;
    rig->SnapBehind();
    SceneObject* farmer = world.CreateObject("Farmer");
    auto* walker = farmer->AddComponent<WalkingController>();
    SceneObject* horse = world.CreateObject("Horse");
    auto* rider = horse->AddComponent<HorseController>();
    // The horse listens to the same walking axis, so it is switched off until the rider mounts.
    rider->canControl = false;

    input->SetAxis(InputAxis::WalkY, 1);
    StepFrames(world, 60);
    // One second of walking covers 2 m, so the walking speed is 2 m/s, along the camera's +x and
    // not the farmer's initial +z.
    EXPECT_TRUE(Vector3::ApproxEqual(farmer->GetTransform().Position(), {2, 0, 0}, 1e-3f));
    EXPECT_NEAR(HeadingOf(*farmer), 90, 1e-3f);
    walker->SetRunning(true);
    StepFrames(world, 60);
    // A second of running adds 5 m to the 2 already walked.
    EXPECT_NEAR(farmer->GetTransform().Position().x, 7, 1e-3f);
    // The stick was pushed for two seconds, so only canControl kept the horse at its starting
    // point.
    EXPECT_TRUE(Vector3::ApproxEqual(horse->GetTransform().Position(), {}, 1e-6f));

    // Mounted: the walking controls ride the horse too; it speeds up to a walk.
    walker->canControl = false;
    // The two flags are switched as a pair. With both set, the one axis would move farmer and
    // horse together.
    rider->canControl = true;
    StepFrames(world, 60);
    EXPECT_NEAR(rider->Speed(), 3, 1e-3f);
    // The horse sets off along z, the way it faces, although the camera looks along +x: the stick
    // rides it forward instead of steering it by the camera as it does the walker.
    EXPECT_GT(horse->GetTransform().Position().z, 1);
    // The farmer stays at 7 although the stick is still pushed, so his controls really are off.
    EXPECT_NEAR(farmer->GetTransform().Position().x, 7, 1e-3f);
}

TEST(KitsSettings, SteeringSchemeStaysInRange) {
    struct Case {
        int set, expected;
    };
    // Valid schemes run from 0 to 3. Values outside are moved to the nearer end, 7 to 3 and -1 to
    // 0, while 2 and 0 are kept.
    for (const Case c : {Case{2, 2}, Case{7, 3}, Case{-1, 0}, Case{0, 0}}) {
        VehicleSettings::MobileController(c.set);
        EXPECT_EQ(VehicleSettings::MobileController(), c.expected) << c.set;
    }
    VehicleSettings::InputMode(VehicleInputMode::Mobile);
    EXPECT_EQ(VehicleSettings::InputMode(), VehicleInputMode::Mobile);
    // The mode was set to something other than its default first, so the check below can see the
    // reset. As the settings are static, this also keeps the values set here from reaching other
    // tests.
    VehicleSettings::Reset();
    EXPECT_EQ(VehicleSettings::InputMode(), VehicleInputMode::Keyboard);
}
