// Tagged trigger volumes with real colliders: which tags fire, a list per contact however
// many tags match, a stay run every physics step, a derived trigger that overrides enter
// only; and the enable hook whose lists belong to the event runner.

#include <gtest/gtest.h>

#include "gameplay/TimedObjectHandler.h"
#include "gameplay/TriggerHandler.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

// The shape of the farming batch trigger: its own enter, the rest inherited.
class EnterCountingTrigger : public TriggerHandler {
    TB_CLASS(EnterCountingTrigger, TriggerHandler)
    int enters = 0;
    void OnTriggerEnter(platform::Collider& other) override {
        // The base call does the tag check and hands over the enter list; without it "Batch enter"
        // would be missing from the log. The counter itself goes up for every contact, whatever
        // the tag.
        TriggerHandler::OnTriggerEnter(other);
        ++enters;
    }
};
void EnterCountingTrigger::Reflect(platform::ClassBuilder<EnterCountingTrigger>&) {}

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallPhysics(scene.world);
        trigger = AddTrigger<TriggerHandler>("Gate", {0, 0, 0});
    }

    // Puts a trigger box of size 2 at `at`, so it reaches one unit to each side, and labels its
    // events by name, such as "Gate enter". The fields are set inside the build scope, before the
    // component wakes.
    template <class T>
    T* AddTrigger(const char* name, platform::Vector3 at) {
        platform::World::BuildScope scope(scene.world);
        platform::SceneObject* o = scene.Object(name);
        o->GetTransform().Position(at);
        auto* box = o->AddComponent<platform::BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        T* t = o->AddComponent<T>();
        t->CompareTags = {"Player", "Vehicle"};
        t->TriggerEnterEvents = {Logged(log, std::string(name) + " enter")};
        t->TriggerStayEvents = {Logged(log, std::string(name) + " stay")};
        t->TriggerExitEvents = {Logged(log, std::string(name) + " exit")};
        return t;
    }

    // A kinematic box body carrying `tag`, parked far away.
    platform::SceneObject* AddMover(const char* tag) {
        platform::World::BuildScope scope(scene.world);
        platform::SceneObject* o = scene.Object(tag);
        o->SetTag(tag);
        o->GetTransform().Position({20, 0, 0});
        o->AddComponent<platform::BoxCollider>();
        auto* body = o->AddComponent<platform::Rigidbody>();
        // Kinematic and without gravity, the body stays where a test puts it, so contacts begin
        // and end only through the position set on its transform. At x = 20 it is clear of both
        // the gate at 0 and the batch trigger at 50.
        body->isKinematic = true;
        body->useGravity = false;
        return o;
    }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    TriggerHandler* trigger = nullptr;
};

}  // namespace

TEST_F(TriggerTest, AColliderCarryingTheSecondTagFiresEachListOnce) {
    platform::SceneObject* tractor = AddMover("Vehicle");
    // Stepping first lets physics see the mover outside, so the later move is a real entry. Three
    // frames also leave time for the event runner, which runs a list a frame after it is handed
    // over.
    scene.Frames(3);
    tractor->GetTransform().Position({0, 0, 0});
    scene.Frames(3);
    EXPECT_EQ(log.Count("Gate enter"), 1u);
    EXPECT_EQ(log.Count("Gate exit"), 0u);

    tractor->GetTransform().Position({20, 0, 0});
    scene.Frames(3);
    EXPECT_EQ(log.Count("Gate enter"), 1u);
    EXPECT_EQ(log.Count("Gate exit"), 1u);
}

TEST_F(TriggerTest, TagsMatchExactlyAndDuplicatesRunOnce) {
    trigger->CompareTags = {"Vehicle", "Vehicle"};
    platform::SceneObject* cow = AddMover("vehicle");
    platform::SceneObject* tractor = AddMover("Vehicle");
    scene.Frames(2);
    cow->GetTransform().Position({0, 0, 0});
    // Both movers end up inside the gate, which reaches from -1 to 1 in height. A single enter
    // means the lower-case tag did not match and the doubled tag did not run the list twice.
    tractor->GetTransform().Position({0, 0.5f, 0});
    scene.Frames(3);
    EXPECT_EQ(log.Count("Gate enter"), 1u);
}

TEST_F(TriggerTest, AStayRunStartsAtEveryPhysicsStep) {
    platform::SceneObject* farmer = AddMover("Player");
    scene.Frames(2);
    farmer->GetTransform().Position({0.5f, 0, 0});
    scene.Frames(2);
    // Counting starts once the farmer is already inside, so the entry itself does not blur the
    // comparison.
    const size_t staysBefore = log.Count("Gate stay");
    const double fixedBefore = scene.world.Clock().fixedTime;
    scene.Frames(60);
    // Sixty frames are about one second, which at 0.02 s a step makes about 50 physics steps. The
    // count may differ by one, since a stay handed over at the edge of the window runs a frame
    // later.
    const double steps = (scene.world.Clock().fixedTime - fixedBefore) / 0.02;
    EXPECT_NEAR(static_cast<double>(log.Count("Gate stay") - staysBefore), steps, 1.0);
    EXPECT_GE(steps, 49.0);
}

TEST_F(TriggerTest, ADerivedTriggerOverridesEnterOnly) {
    auto* batch = AddTrigger<EnterCountingTrigger>("Batch", {50, 0, 0});
    platform::SceneObject* tractor = AddMover("Vehicle");
    scene.Frames(2);
    tractor->GetTransform().Position({50, 0, 0});
    scene.Frames(3);
    tractor->GetTransform().Position({20, 0, 0});
    scene.Frames(3);
    // One enter in both the counter and the log shows that the override ran and passed the contact
    // on to its base, while stay and exit came through the inherited methods.
    EXPECT_EQ(batch->enters, 1);
    EXPECT_EQ(log.Count("Batch enter"), 1u);
    EXPECT_GE(log.Count("Batch stay"), 1u);
    EXPECT_EQ(log.Count("Batch exit"), 1u);
}

TEST_F(TriggerTest, EnableHookListsGoOnAfterTheObjectIsInactive) {
    platform::SceneObject* hooked = nullptr;
    {
        platform::World::BuildScope scope(scene.world);
        hooked = scene.Object("Hooked");
        auto* hook = hooked->AddComponent<TimedObjectHandler>();
        hook->OnEnableEvents = {Logged(log, "enabled")};
        // The 0.5 s delay runs out while the object is already inactive, so the list can only
        // finish if something other than the object carries it.
        hook->OnDisableEvents = {Logged(log, "disabled", 0.5f)};
    }
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"enabled"});
    hooked->SetActive(false);
    EXPECT_NEAR(scene.FramesUntil([&] { return log.labels.size() == 2; }), 0.5, kFrame + 1e-6);
    EXPECT_EQ(log.labels.back(), "disabled");
}
