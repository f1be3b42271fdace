// Colliders, bodies and trigger notifications on the Bullet-backed physics.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/EngineTestKit.h"

namespace platform {

// Counts the trigger notifications its object receives.
class TriggerCounter : public Component {
    TB_CLASS(TriggerCounter, Component)
    int enters = 0, stays = 0, exits = 0;
    // Overwritten by whichever of the three notifications came last. It holds the name of the
    // object carrying the other collider, which need not be the object carrying the body.
    std::string lastOther;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        lastOther = other.GameObject().Name();
    }
    void OnTriggerStay(Collider& other) override {
        ++stays;
        lastOther = other.GameObject().Name();
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        lastOther = other.GameObject().Name();
    }
};
void TriggerCounter::Reflect(ClassBuilder<TriggerCounter>&) {}
TB_REGISTER_CLASS(TriggerCounter)

namespace {

constexpr double kStep = 0.02;  // one frame = one fixed step
// Ten along X is well clear of a box at the origin, which by default reaches only 1 from its
// centre.
const Vector3 kAway{10, 0, 0};

// GoogleTest makes a new fixture for each test, so each one starts with an empty world. Physics is
// installed in SetUp, before any object exists; the test near the end that builds its own world
// covers the opposite order.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPhysics(world); }

    // Makes a box with a TriggerCounter, ready for Counts. When a body is asked for it is
    // kinematic and without gravity, so the box stays where the test puts it and the overlaps
    // depend only on the positions written.
    SceneObject* Box(const char* name, Vector3 position, bool trigger, bool body,
                     Vector3 size = {2, 2, 2}) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().Position(position);
        if (body) Body(o, /*kinematic*/ true, /*gravity*/ false);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        o->AddComponent<TriggerCounter>();
        return o;
    }
    // Sets the fields right after adding the component, before any step has run, and returns the
    // body so that a test can read its velocity or sleep state later.
    static Rigidbody* Body(SceneObject* o, bool kinematic, bool gravity, float mass = 1) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        rb->mass = mass;
        return rb;
    }
    // Dereferences the lookup without a check, so the object must have a TriggerCounter. Box adds
    // one; objects put together by hand need their own before they are passed here.
    static TriggerCounter& Counts(SceneObject* o) { return *o->GetComponent<TriggerCounter>(); }
    void Steps(int n) { enginetest::StepFrames(world, n, kStep); }

    World world;
};

// Which pairs are notified: a trigger is involved and at least one side has a body.
struct PairCase {
    const char* name;
    // "Body" here means a kinematic Rigidbody on the same object; a side without one is a static
    // collider.
    bool aTrigger, aBody, bTrigger, bBody;
    bool notified;
};

class PhysicsPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PhysicsPairTest, EnterStayExitReachBothObjects) {
    const PairCase& c = GetParam();
    // A covers -1 to 1 on each axis. B is 1 wide, so at x = 0.5 it covers 0 to 1 and overlaps A,
    // while at kAway it is far outside.
    SceneObject* a = Box("A", Vector3::Zero(), c.aTrigger, c.aBody);
    SceneObject* b = Box("B", kAway, c.bTrigger, c.bBody, {1, 1, 1});
    Steps(3);
    b->GetTransform().Position({0.5f, 0, 0});  // moved by game code, as a kinematic move
    // The first of these five steps reports the enter and the other four report stays, which gives
    // the 4 expected below. The exit comes in the steps after B has moved away.
    Steps(5);
    b->GetTransform().Position(kAway);
    Steps(3);
    const int expected = c.notified ? 1 : 0;
    for (SceneObject* o : {a, b}) {
        SCOPED_TRACE(o->Name());
        EXPECT_EQ(Counts(o).enters, expected);
        EXPECT_EQ(Counts(o).stays, c.notified ? 4 : 0);
        EXPECT_EQ(Counts(o).exits, expected);
    }
    if (c.notified) {
        // The last notification each side got was the exit, so this also shows that the exit names
        // the right partner.
        EXPECT_EQ(Counts(a).lastOther, "B");
        EXPECT_EQ(Counts(b).lastOther, "A");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PhysicsPairTest,
    ::testing::Values(PairCase{"StaticTriggerBodySolid", true, false, false, true, true},
                      PairCase{"BodyTriggerStaticSolid", false, false, true, true, true},
                      PairCase{"StaticTriggerBodyTrigger", true, false, true, true, true},
                      PairCase{"BodyTriggerBodySolid", true, true, false, true, true},
                      PairCase{"NoBodyEitherSide", true, false, false, false, false},
                      PairCase{"NoTrigger", false, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, StaysCountFixedStepsNotFrames) {
    SceneObject* trigger = Box("Trigger", Vector3::Zero(), true, false);
    SceneObject* mover = Box("Mover", Vector3::Zero(), false, true, {1, 1, 1});
    enginetest::StepFrames(world, 60, 1.0 / 60.0);  // one second: 50 fixed steps
    EXPECT_EQ(Counts(trigger).enters, 1);
    // The first of the 50 fixed steps reports the enter, leaving 49 stays. Counting frames instead
    // would give 59.
    EXPECT_EQ(Counts(trigger).stays, 49);
    EXPECT_EQ(Counts(mover).stays, 49);
}

// The Tool has a collider but no body of its own, so it is attached to the Vehicle's body above it
// in the hierarchy. The Vehicle has no collider, and what its counter hears can only come through
// that attachment.
TEST_F(PhysicsTest, ColliderBelongsToNearestBodyAndNotifiesItsObjectToo) {
    SceneObject* trigger = Box("Trigger", Vector3::Zero(), true, false);
    SceneObject* vehicle = world.CreateObject("Vehicle");
    vehicle->GetTransform().Position(kAway);
    Rigidbody* rb = Body(vehicle, true, false);
    vehicle->AddComponent<TriggerCounter>();
    SceneObject* tool = world.CreateObject("Tool", vehicle);
    tool->GetTransform().LocalPosition({0, 0, 1});
    auto* toolBox = tool->AddComponent<BoxCollider>();
    tool->AddComponent<TriggerCounter>();
    EXPECT_EQ(toolBox->AttachedRigidbody(), rb);
    Steps(2);
    EXPECT_EQ(Counts(trigger).enters, 0);
    vehicle->GetTransform().Position({0, 0, -1});  // the tool, 1 ahead, lands on the trigger
    Steps(1);
    EXPECT_EQ(Counts(trigger).enters, 1);
    // The other side is named after the collider's object, not after the Vehicle that owns the
    // body.
    EXPECT_EQ(Counts(trigger).lastOther, "Tool");
    EXPECT_EQ(Counts(tool).enters, 1);
    EXPECT_EQ(Counts(vehicle).enters, 1);
}

// Leaving by being switched off or destroyed ends the overlap with no exit on either side;
// coming back is a fresh enter.
struct LeaveCase {
    const char* name;
    bool triggerLeaves;  // else the mover leaves
    enum How { Deactivate, DisableCollider, Destroy } how;
};

class PhysicsLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

// Runs the same overlap for each way of leaving and looks at both sides: the one that stays must
// hear no exit, and the one that comes back must get a fresh enter. A destroyed object cannot come
// back, so those cases end early.
TEST_P(PhysicsLeaveTest, NoExitAndFreshEnterOnReturn) {
    const LeaveCase& c = GetParam();
    SceneObject* trigger = Box("Trigger", Vector3::Zero(), true, false);
    SceneObject* mover = Box("Mover", Vector3::Zero(), false, true, {1, 1, 1});
    Steps(3);
    ASSERT_EQ(Counts(trigger).enters, 1);
    // Three steps of overlap make one enter and two stays; the later counts build on these
    // figures.
    ASSERT_EQ(Counts(trigger).stays, 2);
    SceneObject* leaving = c.triggerLeaves ? trigger : mover;
    SceneObject* staying = c.triggerLeaves ? mover : trigger;
    switch (c.how) {
        case LeaveCase::Deactivate:
            leaving->SetActive(false);
            break;
        case LeaveCase::DisableCollider:
            leaving->GetComponent<Collider>()->SetEnabled(false);
            break;
        case LeaveCase::Destroy:
            world.Destroy(leaving);
            break;
    }
    Steps(3);
    EXPECT_EQ(Counts(staying).exits, 0);
    // A destroyed object goes at the end of the frame, after that frame's step.
    EXPECT_EQ(Counts(staying).stays, c.how == LeaveCase::Destroy ? 3 : 2);
    if (c.how == LeaveCase::Destroy) {
        EXPECT_EQ(Counts(staying).enters, 1);
        EXPECT_EQ(PhysicsWorld::Of(world)->OverlapCount(), 0u);
        // The destroyed object is gone by now, so the checks below, which read its counters
        // through the old pointer, must not run.
        return;
    }
    EXPECT_EQ(Counts(leaving).exits, 0);
    // The return has to undo the same switch that was used for leaving: an object switched off is
    // not brought back by enabling its collider.
    if (c.how == LeaveCase::Deactivate)
        leaving->SetActive(true);
    else
        leaving->GetComponent<Collider>()->SetEnabled(true);
    // Two steps add one enter and one stay, so each side goes from 1 and 2 to 2 and 3.
    Steps(2);
    for (SceneObject* o : {trigger, mover}) {
        SCOPED_TRACE(o->Name());
        EXPECT_EQ(Counts(o).enters, 2);
        EXPECT_EQ(Counts(o).stays, 3);
        EXPECT_EQ(Counts(o).exits, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, PhysicsLeaveTest,
    ::testing::Values(LeaveCase{"MoverDeactivated", false, LeaveCase::Deactivate},
                      LeaveCase{"TriggerDeactivated", true, LeaveCase::Deactivate},
                      LeaveCase{"MoverColliderDisabled", false, LeaveCase::DisableCollider},
                      LeaveCase{"MoverDestroyed", false, LeaveCase::Destroy},
                      LeaveCase{"TriggerDestroyed", true, LeaveCase::Destroy}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler that switches its own object off mid-notification ends the overlap quietly.
class SwitchOffOnEnter : public Component {
    // Changes the object's active state from inside the notification, while the step's trigger
    // events are still being delivered.
    TB_CLASS(SwitchOffOnEnter, Component)
    void OnTriggerEnter(Collider&) override { GameObject().SetActive(false); }
};
void SwitchOffOnEnter::Reflect(ClassBuilder<SwitchOffOnEnter>&) {}
TB_REGISTER_CLASS(SwitchOffOnEnter)

// Both sides hear the contact even when the first one's handler switches its object off.
TEST_F(PhysicsTest, HandlerSwitchingOffItsObjectEndsTheOverlapQuietly) {
    SceneObject* trigger = Box("Trigger", Vector3::Zero(), true, false);
    trigger->AddComponent<SwitchOffOnEnter>();
    SceneObject* mover = Box("Mover", Vector3::Zero(), false, true, {1, 1, 1});
    Steps(3);
    EXPECT_FALSE(trigger->ActiveSelf());
    EXPECT_EQ(Counts(mover).enters, 1);
    // Neither count can be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(Counts(mover).stays + Counts(mover).exits, 0);
}

TEST_F(PhysicsTest, LayersAreReadFromObjectsAndIgnoredPairsMeetNot) {
    SceneObject* trigger = Box("Trigger", Vector3::Zero(), true, false);
    SceneObject* mover = Box("Mover", Vector3::Zero(), false, true, {1, 1, 1});
    trigger->SetLayer(8);
    mover->SetLayer(9);
    // The call names layers and no world, so the setting is not tied to this fixture's world. That
    // is why the pair is switched back on at the end of the test.
    Physics::IgnoreLayerCollision(8, 9);
    Steps(2);
    EXPECT_EQ(Counts(trigger).enters, 0);
    mover->SetLayer(10);  // a layer change is seen at the next step
    Steps(2);
    EXPECT_EQ(Counts(trigger).enters, 1);
    mover->SetLayer(9);  // and ends the overlap as leaving does
    Steps(2);
    // Unlike switching an object off, a layer change that separates the pair does notify the exit,
    // since both colliders are still there.
    EXPECT_EQ(Counts(trigger).exits, 1);
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_TRUE(Physics::LayersInteract(8, 9));
}

// --- Bodies --------------------------------------------------------------------------------

struct ForceCase {
    float mass;
    Vector3 force;
};

class PhysicsForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsForceTest, AddForceActsOverOneStepNotAsAnImpulse) {
    const ForceCase& c = GetParam();
    SceneObject* o = world.CreateObject("Pack");
    // Neither kinematic nor pulled by gravity, so the force is the only thing that can change the
    // velocity.
    Rigidbody* rb = Body(o, false, false, c.mass);
    o->AddComponent<SphereCollider>();
    rb->AddForce(c.force);  // before the body's first step, as a fresh copy does
    Steps(1);
    // A force acts as acceleration over one 0.02 s step: 20 on mass 1 gives 0.4 m/s, and 20 on
    // mass 0.5 gives 0.8. Taken as an impulse, the first case would give 20 m/s.
    const Vector3 expected = c.force / c.mass * 0.02f;
    EXPECT_TRUE(Vector3::ApproxEqual(rb->Velocity(), expected, 1e-5f))
        << rb->Velocity().x << " " << rb->Velocity().y << " " << rb->Velocity().z;
    Steps(5);  // the force is gone; the velocity stays
    EXPECT_TRUE(Vector3::ApproxEqual(rb->Velocity(), expected, 1e-5f));
    // Six steps have run, 0.12 s in all, and the first already moves the body at its new speed:
    // 0.4 m/s gives 0.048 m.
    EXPECT_TRUE(Vector3::ApproxEqual(o->GetTransform().Position(), expected * 0.12f, 1e-4f));
}

std::string ForcesName(const ::testing::TestParamInfo<ForceCase>& info) {
    // Indexed by the position of the case in the list below, so the two must keep the same order
    // and length; a case added without a name would read past the end of this array.
    static const char* const names[] = {"Mass1AlongX", "Mass2AlongYZ", "MassHalfAlongXY"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Forces, PhysicsForceTest,
                         ::testing::Values(ForceCase{1, {20, 0, 0}}, ForceCase{2, {0, 20, 20}},
                                           ForceCase{0.5f, {20, 20, 0}}),
                         ForcesName);

struct FallCase {
    const char* name;
    bool gravity, kinematic;
    float velocityY;  // after 10 steps
};

class PhysicsFallTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(PhysicsFallTest, GravityPullsDynamicBodiesOnly) {
    const FallCase& c = GetParam();
    SceneObject* o = world.CreateObject("Body");
    o->GetTransform().Position({0, 100, 0});
    Rigidbody* rb = Body(o, c.kinematic, c.gravity);
    o->AddComponent<BoxCollider>();
    Steps(10);
    // Ten steps are 0.2 s, so gravity of 9.81 gives -1.962 m/s. The tolerance is tight enough that
    // drag on the body would show up here.
    EXPECT_NEAR(rb->Velocity().y, c.velocityY, 1e-4f);
    // Compares two truth values: the body must have dropped exactly when a downward speed is
    // expected, and must not have dropped otherwise.
    EXPECT_EQ(o->GetTransform().Position().y < 100, c.velocityY < 0);
}

INSTANTIATE_TEST_SUITE_P(Falls, PhysicsFallTest,
                         ::testing::Values(FallCase{"Dynamic", true, false, -9.81f * 0.2f},
                                           FallCase{"NoGravity", false, false, 0},
                                           FallCase{"Kinematic", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parent falls with two child bodies beside it. The dynamic child is moved by the simulation
// alone, so the falling parent must not drag it along; the kinematic child is moved by its
// transform and so follows the parent.
TEST_F(PhysicsTest, ChildBodyIsSimulatedOnItsOwnAndKinematicChildRides) {
    SceneObject* parent = world.CreateObject("Parent");
    parent->GetTransform().Position({0, 100, 0});
    Body(parent, false, true);
    parent->AddComponent<SphereCollider>();
    SceneObject* floating = world.CreateObject("Floating", parent);
    floating->GetTransform().LocalPosition({5, 0, 0});
    Body(floating, false, false);
    floating->AddComponent<SphereCollider>();
    SceneObject* riding = world.CreateObject("Riding", parent);
    riding->GetTransform().LocalPosition({-5, 0, 0});
    Body(riding, true, false);
    riding->AddComponent<SphereCollider>();
    Steps(10);
    const float fallen = parent->GetTransform().Position().y;
    // Ten steps of free fall cover about 0.2 m, enough to tell a child that follows from one that
    // does not.
    EXPECT_LT(fallen, 99.9f);
    EXPECT_NEAR(floating->GetTransform().Position().y, 100, 1e-3f);
    EXPECT_NEAR(riding->GetTransform().Position().y, fallen, 1e-3f);
}

TEST_F(PhysicsTest, SolidGroundHoldsAFallingBodyAndTeleportsArePickedUp) {
    SceneObject* ground = world.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};                   // top at y = 0.5
    SceneObject* gate = Box("Gate", {0, 2.5f, 0}, true, false, {4, 0.2f, 4});  // on the way down
    SceneObject* ball = world.CreateObject("Ball");
    ball->GetTransform().Position({0, 4, 0});
    Body(ball, false, true);
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Steps(150);
    // Ground top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.0f, 0.05f);
    // The gate spans y 2.4 to 2.6. The ball starts with its underside at 3.5 and ends with its top
    // at 1.5, so it passes right through: one enter and one exit, and the trigger does not hold it
    // up.
    EXPECT_EQ(Counts(gate).enters, 1);
    EXPECT_EQ(Counts(gate).exits, 1);
    ball->GetTransform().Position({5, 1.0f, 5});  // game code moves it
    Steps(10);
    // The new place is still over the ground, which reaches 10 each way, and at resting height. A
    // body whose teleport was not taken up would be found back at x = 0.
    EXPECT_NEAR(ball->GetTransform().Position().x, 5, 0.05f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.0f, 0.05f);
}

// A crate rests on the ground inside a trigger zone until it sleeps; each way of waking it
// must set it moving again, and the zone's stays go on every step while it sleeps.
struct WakeCase {
    const char* name;
    enum How { Teleport, Velocity, Force, GroundRemoved, Pushed } how;
};

class PhysicsSleepTest : public PhysicsTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(PhysicsSleepTest, RestingBodySleepsKeepsItsStaysAndWakesWhenDisturbed) {
    SceneObject* ground = world.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};  // top at y = 0.5
    SceneObject* zone = Box("Zone", {0, 1, 0}, true, false, {6, 2, 6});
    SceneObject* crate = world.CreateObject("Crate");
    crate->GetTransform().Position({0, 1.5f, 0});
    Rigidbody* rb = Body(crate, false, true);
    crate->AddComponent<BoxCollider>();
    SceneObject* pusher = world.CreateObject("Pusher");
    // At x = -4 the pusher stands outside the zone, which ends at x = -3, so it does not disturb
    // the crate or the zone's counts until the Pushed case moves it.
    pusher->GetTransform().Position({-4, 1, 0});
    Body(pusher, true, false);
    pusher->AddComponent<BoxCollider>();

    Steps(200);  // 4 s: landed, then 2 s at rest
    // The wake checks mean nothing for a body that is still awake, so the test stops here if the
    // crate has not fallen asleep.
    ASSERT_TRUE(rb->IsSleeping());
    const Vector3 rest = crate->GetTransform().Position();
    EXPECT_NEAR(rest.y, 1.0f, 0.05f);
    const int stays = Counts(zone).stays;
    Steps(10);
    EXPECT_EQ(Counts(zone).stays, stays + 10) << "a sleeping body still overlaps every step";
    EXPECT_EQ(Counts(zone).exits, 0);
    EXPECT_TRUE(rb->IsSleeping());

    switch (GetParam().how) {
        case WakeCase::Teleport:
            // The crate is put back in the air with nothing under it; a body that stayed asleep
            // would hang at exactly y = 4.
            crate->GetTransform().Position({3, 4, 0});
            Steps(1);
            EXPECT_LT(crate->GetTransform().Position().y, 4.0f) << "it falls from there";
            break;
        case WakeCase::Velocity:
            rb->Velocity({2, 0, 0});
            Steps(10);
            // At 2 m/s for 0.2 s it would slide 0.4 m without friction; the limit of 0.2 leaves
            // room for friction on the ground.
            EXPECT_GT(crate->GetTransform().Position().x, rest.x + 0.2f);
            break;
        case WakeCase::Force:
            // On a mass of 1 this gives about 12 m/s upwards after one step, far more than gravity
            // takes away, so the crate is clearly off the ground after two.
            rb->AddForce({0, 600, 0});
            Steps(2);
            EXPECT_GT(crate->GetTransform().Position().y, rest.y + 0.05f);
            break;
        case WakeCase::GroundRemoved:
            // Nothing touches the crate itself here: losing the support it sleeps on has to be
            // enough to wake it.
            ground->SetActive(false);
            Steps(10);
            EXPECT_LT(crate->GetTransform().Position().y, rest.y - 0.1f);
            break;
        case WakeCase::Pushed:
            // Moves 0.1 per step, from x = -4 to x = 1, so the pusher arrives as a moving body
            // instead of jumping into the crate. It reaches the crate's near face, at x = -0.5,
            // after about 30 steps and pushes for the rest.
            for (int i = 1; i <= 50; ++i) {
                pusher->GetTransform().Position({-4 + 0.1f * i, 1, 0});
                Steps(1);
            }
            EXPECT_GT(crate->GetTransform().Position().x, rest.x + 0.3f);
            break;
    }
    EXPECT_FALSE(rb->IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(Wake, PhysicsSleepTest,
                         ::testing::Values(WakeCase{"Teleport", WakeCase::Teleport},
                                           WakeCase{"Velocity", WakeCase::Velocity},
                                           WakeCase{"Force", WakeCase::Force},
                                           WakeCase{"GroundRemoved", WakeCase::GroundRemoved},
                                           WakeCase{"Pushed", WakeCase::Pushed}),
                         [](const auto& info) { return std::string(info.param.name); });

// A collider scaled step by step (a crop plot growing) keeps answering at its new size: a
// ground that grows taller lifts the crate asleep on it and rays meet its new top, and a zone
// that shrinks off a body ends the overlap.
TEST_F(PhysicsTest, ScaledCollidersTakeTheirNewSizeEveryStep) {
    SceneObject* ground = world.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};  // top at y = 0.5
    SceneObject* crate = world.CreateObject("Crate");
    crate->GetTransform().Position({0, 1.5f, 0});
    Rigidbody* rb = Body(crate, false, true);
    crate->AddComponent<BoxCollider>();
    SceneObject* zone = Box("Zone", {6, 1, 0}, true, false, {4, 2, 4});
    // The visitor covers x 7.25 to 7.75 and the zone at first 4 to 8, so they overlap from the
    // start. The visitor has the body that a notification needs.
    SceneObject* visitor = Box("Visitor", {7.5f, 1, 0}, false, true, {0.5f, 0.5f, 0.5f});
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    ASSERT_EQ(Counts(zone).enters, 1);

    for (int i = 1; i <= 20; ++i) {
        ground->GetTransform().LocalScale({1, 1 + 0.1f * i, 1});  // top up to y = 1.5
        zone->GetTransform().LocalScale({1 - 0.04f * i, 1, 1});   // down to 0.8 m wide
        // Stepping after each small change makes the ground's top rise 0.05 at a time under the
        // crate. The zone's edge passes the visitor about halfway, when its scale drops to 0.6 and
        // its edge to x = 7.2.
        Steps(1);
    }
    // Gives the crate time to settle on the ground, which has stopped growing.
    Steps(60);
    // New top at 1.5 plus half the crate's height of 1; the crate has risen by the same 1.0 as the
    // ground.
    EXPECT_NEAR(crate->GetTransform().Position().y, 2.0f, 0.05f);
    RaycastHit hit;
    // Cast at x = 5, z = 5, clear of the crate and the zone, so the ground is what it meets.
    ASSERT_TRUE(Physics::Raycast({5, 5, 5}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_EQ(Counts(zone).exits, 1);
    EXPECT_EQ(Counts(visitor).exits, 1);
}

// Bodies turned any which way come to rest and sleep: a split log's pieces lie turned under
// a turned parent, and re-deriving their rotation each step must not count as a move.
TEST_F(PhysicsTest, TurnedBodiesUnderATurnedParentFallAsleep) {
    SceneObject* ground = world.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    SceneObject* pile = world.CreateObject("Pile");
    pile->GetTransform().Rotation(Quaternion::AngleAxis(23, Vector3::Up()));
    std::vector<Rigidbody*> pieces;
    for (int i = 0; i < 4; ++i) {
        SceneObject* piece = world.CreateObject("Piece");
        // Parented before the pose is set. Position and Rotation are in world terms, so the local
        // values must be derived through the pile's 23 degree turn.
        piece->SetParent(pile);
        // The pieces stand 2 apart and are at most about 1.27 across their diagonal, so whatever
        // their turn they do not touch, and each comes to rest on its own.
        piece->GetTransform().Position({-3.0f + 2 * i, 1.2f, 0});
        piece->GetTransform().Rotation(Quaternion::AngleAxis(17.0f + 31 * i, Vector3::Up()));
        pieces.push_back(Body(piece, false, true));
        piece->AddComponent<BoxCollider>()->size = {0.4f, 0.3f, 1.2f};
    }
    Steps(250);  // 5 s: fallen, then at rest for Bullet's two seconds
    for (Rigidbody* rb : pieces) EXPECT_TRUE(rb->IsSleeping());
}

// Standing colliders' bounds are taken only when they change: one moved, one resized and
// one switched on in play are met by a ray where they are now, and a body resting on a
// ground that never changes stays on it.
TEST_F(PhysicsTest, ChangedStaticCollidersAreMetWhereTheyAreNow) {
    SceneObject* moved = Box("Moved", {0, 0, 10}, false, false);
    SceneObject* resized = Box("Resized", {10, 0, 0}, false, false);
    SceneObject* late = Box("Late", {-10, 0, 0}, false, false);
    late->SetActive(false);
    // Lets the physics take up the boxes at their old places and sizes first, so that the changes
    // below are real changes to colliders it already knows.
    Steps(5);
    moved->GetTransform().Position({0, 0, 20});
    resized->GetComponent<BoxCollider>()->size = {2, 6, 2};
    late->SetActive(true);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 20}, Vector3::Down(), hit));
    EXPECT_EQ(hit.collider->GameObject().Name(), "Moved");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 5, 10}, Vector3::Down(), hit)) << "nothing where it was";
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, Vector3::Down(), hit));
    // Height 6 around y = 0 puts the top at 3, where the old size would give 1.
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-10, 5, 0}, Vector3::Down(), hit));
    EXPECT_EQ(hit.collider->GameObject().Name(), "Late");
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicOne) {
    SceneObject* pusher = world.CreateObject("Pusher");
    Body(pusher, true, false);
    pusher->AddComponent<BoxCollider>();
    SceneObject* crate = world.CreateObject("Crate");
    crate->GetTransform().Position({1.5f, 0, 0});
    Body(crate, false, false);
    crate->AddComponent<BoxCollider>();
    for (int i = 1; i <= 25; ++i) {
        // The pusher goes from x = 0 to 1 in steps of 0.04. It meets the crate's near face, at x =
        // 1, when its centre is at 0.5, and the remaining half metre has to move the crate. With
        // no gravity on either body, no ground is needed.
        pusher->GetTransform().Position({0.04f * i, 0, 0});
        Steps(1);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 1.6f);
}

TEST_F(PhysicsTest, ObjectsEnabledBeforeInstallJoinAndShapesFollowScaleAndRotation) {
    World other;
    SceneObject* trigger = other.CreateObject("Trigger");
    auto* capsule = trigger->AddComponent<CapsuleCollider>();
    capsule->isTrigger = true;
    capsule->direction = 0;                         // lies along X, 2 long
    trigger->GetTransform().LocalScale({3, 1, 1});  // now 6 long
    trigger->AddComponent<TriggerCounter>();
    SceneObject* mover = other.CreateObject("Mover");
    mover->GetTransform().Position({2.5f, 0, 0});
    Body(mover, true, false);
    mover->AddComponent<SphereCollider>()->radius = 0.2f;
    InstallPhysics(other);
    // Checked before any step: the installation itself has to pick up colliders that were enabled
    // earlier.
    EXPECT_EQ(PhysicsWorld::Of(other)->ColliderCount(), 2u);
    enginetest::StepFrames(other, 2, kStep);
    EXPECT_EQ(Counts(trigger).enters, 1);
    // From 6 long to 2 long, the capsule now ends at x = 1, while the mover's near side is at 2.3.
    trigger->GetTransform().LocalScale({1, 1, 1});  // shrinks back: the mover is outside
    enginetest::StepFrames(other, 2, kStep);
    EXPECT_EQ(Counts(trigger).exits, 1);
    trigger->GetTransform().LocalScale({3, 1, 1});
    trigger->GetTransform().EulerAngles({0, 90, 0});  // long again, but along Z
    enginetest::StepFrames(other, 2, kStep);
    // Still one enter: the mover at x = 2.5 is beside the capsule, which now lies along Z. Had
    // only the scale been followed and not the rotation, there would be a second one here.
    EXPECT_EQ(Counts(trigger).enters, 1);
    mover->GetTransform().Position({0, 0, 2.5f});
    enginetest::StepFrames(other, 2, kStep);
    EXPECT_EQ(Counts(trigger).enters, 2);
}

TEST_F(PhysicsTest, RaycastHitsSolidsAndSkipsTriggersAndMaskedLayers) {
    // Along the ray stand, in order, the trigger at z 2 to 4, the wall at 5 to 7 and the back box
    // at 8 to 10. Which name comes back therefore shows what was skipped.
    Box("Fog", {0, 0, 3}, true, false);
    SceneObject* wall = Box("Wall", {0, 0, 6}, false, false);
    SceneObject* back = Box("Back", {0, 0, 9}, false, false);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
    EXPECT_EQ(hit.collider->GameObject().Name(), "Wall");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    // The normal points back towards the start of the ray, out of the face that was hit.
    EXPECT_TRUE(Vector3::ApproxEqual(hit.normal, Vector3::Back(), 1e-3f));
    wall->SetLayer(4);
    Steps(1);
    // The mask has every bit set but that of layer 4, so the ray passes through the wall and meets
    // the box behind it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit, 100, ~(1 << 4)));
    EXPECT_EQ(hit.collider->GameObject().Name(), "Back");
    // The last argument lets triggers count as hits, and the fog is then the nearest.
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit, 100, Physics::AllLayers, true));
    EXPECT_EQ(hit.collider->GameObject().Name(), "Fog");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Back(), hit));
    (void)back;
}

}  // namespace
}  // namespace platform
