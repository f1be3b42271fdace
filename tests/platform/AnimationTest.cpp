// Animator controllers and the Animator headless: parameters by name, controller swaps,
// states and transitions, clip events by method name on game time x speed (again on every
// loop), and the IK pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/platform/EngineTestKit.h"

namespace platform {
namespace {

// Plays controllers on a world stepped by hand and compares what reached a receiver component, and
// at which game time. In most event tests Rig builds the object, Step advances the world, the
// animator calls the receiver's registered methods by name, and Events filters the resulting log
// down to clip events. Other tests look at parameters, controller swaps, IK values, scene loading
// and the parser's messages. Logged times are compared exactly, which works because steps and
// event times are whole multiples of powers of two.
const std::filesystem::path kPackage = std::filesystem::path(TILLBROOK_TEST_DATA) / "animation";
// 1/16 s: every event time of the fixture controller is a whole number of frames.
constexpr double kFrame = 1.0 / 16.0;

// One logged call with its argument written into the text. The defaulted comparison takes both
// members and compares the time exactly, so expected times must be exact in binary, as multiples
// of 1/16 are.
struct Call {
    std::string what;
    double at;  // game time
    friend bool operator==(const Call&, const Call&) = default;
};
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.what << "@" << c.at;
}

// Receives clip events and the IK pass, and logs when.
class AnimationTestReceiver : public Component {
    TB_CLASS(AnimationTestReceiver, Component)
    std::vector<Call> calls;
    void Log(std::string what) { calls.push_back({std::move(what), Time::GameTime()}); }
    void Blink() { Log("Blink"); }
    // Logs first, then, if waveOnHit is set, switches the state from inside the event call, while
    // the animator is still working through the clip's events.
    void Hit(int v) {
        Log("Hit(" + std::to_string(v) + ")");
        if (!waveOnHit.empty()) GameObject().GetComponent<Animator>()->Play(waveOnHit);
    }
    std::string waveOnHit;
    // Logs whole tenths to keep float formatting out of the expected text: 2.0 is written as
    // 20/10.
    void Scale(float v) { Log("Scale(" + std::to_string(int(v * 10)) + "/10)"); }
    void Step(const std::string& foot) { Log("Step(" + foot + ")"); }
    void Done(bool v) { Log(v ? "Done(true)" : "Done(false)"); }
    void Update() override { Log("Update"); }
    void OnAnimatorIK(int layer) override { Log("IK(" + std::to_string(layer) + ")"); }
};
// Clip events find their methods by the names given here. The five handlers cover an event without
// an argument and arguments of type int, float, string and bool.
void AnimationTestReceiver::Reflect(ClassBuilder<AnimationTestReceiver>& b) {
    b.Method<&AnimationTestReceiver::Blink>("Blink")
        .Method<&AnimationTestReceiver::Hit>("Hit")
        .Method<&AnimationTestReceiver::Scale>("Scale")
        .Method<&AnimationTestReceiver::Step>("Step")
        .Method<&AnimationTestReceiver::Done>("Done");
}
TB_REGISTER_CLASS(AnimationTestReceiver)

std::shared_ptr<AnimatorController> Controller(const char* path) {
    std::string error;
    // The cast gives null for an asset of another type too. EXPECT_TRUE reports a failure but does
    // not stop, so a caller can still receive null.
    auto c = std::dynamic_pointer_cast<AnimatorController>(
        AssetDatabase::Instance().Load(kPackage, "AnimatorController", path, error));
    EXPECT_TRUE(c) << path << ": " << error;
    return c;
}

// Calls other than the per-frame Update and IK lines.
std::vector<Call> Events(const AnimationTestReceiver& r) {
    std::vector<Call> out;
    // rfind with position 0 can match only at the start, so this drops texts that begin with IK.
    for (const Call& c : r.calls)
        if (c.what != "Update" && c.what.rfind("IK", 0) != 0) out.push_back(c);
    return out;
}

void Step(World& world, int frames) {
    enginetest::StepFrames(world, frames, kFrame);
}

// A walker with an animator and a receiver in a world of its own. The pointers refer to objects in
// that world, so they must not be used after the Rig is gone.
struct Rig {
    World world;
    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    AnimationTestReceiver* receiver = nullptr;
    explicit Rig(float speed = 1) {
        object = world.CreateObject("Walker");
        // The object stays inactive until controller and speed are set, so the animator does not
        // wake half configured.
        object->SetActive(false);
        animator = object->AddComponent<Animator>();
        animator->controller = Controller("animation/Walker.json");
        animator->speed = speed;
        receiver = object->AddComponent<AnimationTestReceiver>();
        object->SetActive(true);
    }
};

TEST(AnimationParameters, ByNameWithDefaultsAndUnknownNamesChangeNothing) {
    Rig rig;
    Animator& a = *rig.animator;
    // Nothing has been written yet, so these are the controller's own defaults. 2 and 0.5 differ
    // from the zero of their types, so a default that was not applied would show.
    EXPECT_FALSE(a.GetBool("Walk"));
    EXPECT_EQ(a.GetInteger("Anim"), 2);
    EXPECT_FLOAT_EQ(a.GetFloat("Blend"), 0.5f);
    a.SetBool("Walk", true);
    a.SetInteger("Anim", 5);
    a.SetFloat("Blend", 0.25f);
    EXPECT_TRUE(a.GetBool("Walk"));
    EXPECT_EQ(a.GetInteger("Anim"), 5);
    EXPECT_FLOAT_EQ(a.GetFloat("Blend"), 0.25f);

    // Unknown names and names of another type read as the default and write nothing.
    a.SetInteger("Nope", 9);
    EXPECT_EQ(a.GetInteger("Nope"), 0);
    // Writing a bool to the int parameter must neither change its 5 nor create a second parameter:
    // read as a bool it stays false.
    a.SetBool("Anim", false);
    EXPECT_FALSE(a.GetBool("Anim"));
    EXPECT_EQ(a.GetInteger("Anim"), 5);
    a.SetFloat("Walk", 3);
    EXPECT_TRUE(a.GetBool("Walk"));
    EXPECT_TRUE(a.HasParameter("Blend"));
    EXPECT_FALSE(a.HasParameter("Nope"));

    // A controller of an object that never woke still takes and keeps values.
    World world;
    SceneObject* sleeping = world.CreateObject("Sleeper");
    sleeping->SetActive(false);
    auto* b = sleeping->AddComponent<Animator>();
    b->controller = Controller("animation/Walker.json");
    EXPECT_EQ(b->GetInteger("Anim"), 2);
    EXPECT_EQ(b->CurrentState(), "Idle");
    // Written before the object has ever been active. Waking must not put the parameter back to
    // its default of 2.
    b->SetInteger("Anim", 4);
    sleeping->SetActive(true);
    EXPECT_EQ(b->GetInteger("Anim"), 4);
}

TEST(AnimationParameters, SwapKeepsValuesBothControllersHave) {
    Rig rig;
    Animator& a = *rig.animator;
    a.SetInteger("Anim", 5);
    a.SetBool("Walk", true);
    a.SetFloat("Blend", 0.75f);
    // Moves the animator out of its default state first, so that the swap below is seen to restart
    // it in the new controller's default state.
    Step(rig.world, 3);
    EXPECT_EQ(a.CurrentState(), "Walk");

    a.Controller(Controller("animation/Rider.json"));
    EXPECT_EQ(a.GetInteger("Anim"), 5);  // same name, same type: kept
    EXPECT_EQ(a.GetInteger("Walk"), 4);  // same name, other type: the new default
    EXPECT_TRUE(a.GetBool("Mounted"));
    EXPECT_FLOAT_EQ(a.GetFloat("Blend"), 0);  // gone
    EXPECT_EQ(a.CurrentState(), "Trot");      // the new controller's default state
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);

    // Anim exists as an int in both controllers, so 6 survives the way back. Walk changes type
    // again and Blend was missing in between, so both get Walker's defaults and not the true and
    // 0.75 set at the start.
    a.SetInteger("Anim", 6);
    a.Controller(Controller("animation/Walker.json"));
    EXPECT_EQ(a.GetInteger("Anim"), 6);
    EXPECT_FALSE(a.GetBool("Walk"));
    EXPECT_FLOAT_EQ(a.GetFloat("Blend"), 0.5f);
    EXPECT_EQ(a.CurrentState(), "Idle");

    // Without a controller there is neither a state nor a parameter: the name is empty and reads
    // give zero.
    a.Controller(nullptr);
    EXPECT_EQ(a.CurrentState(), "");
    EXPECT_EQ(a.GetInteger("Anim"), 0);
    Step(rig.world, 2);  // nothing to play, nothing breaks
}

TEST(AnimationParameters, TheFarmersWalkAndRunSetsSwapMidStride) {
    std::string error;
    auto walk = AssetDatabase::Instance().Load<AnimatorController>("animation/Farmer.json", error);
    ASSERT_TRUE(walk) << error;
    auto run =
        AssetDatabase::Instance().Load<AnimatorController>("animation/FarmerRun.json", error);
    ASSERT_TRUE(run) << error;
    World world;
    SceneObject* farmer = world.CreateObject("Farmer");
    auto* a = farmer->AddComponent<Animator>();
    a->Controller(walk);
    a->SetFloat("Speed", 1.4f);
    Step(world, 2);
    EXPECT_EQ(a->CurrentState(), "Walk");
    EXPECT_EQ(a->CurrentClip(), "farmer_walk");
    // Both controllers name a state Walk but give it different clips, so CurrentClip tells which
    // of the two is playing.
    a->Controller(run);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.4f);
    Step(world, 2);
    EXPECT_EQ(a->CurrentState(), "Walk");
    EXPECT_EQ(a->CurrentClip(), "farmer_run");
    a->SetInteger("Hit", 1);
    Step(world, 1);
    EXPECT_EQ(a->CurrentState(), "Swing");
    a->SetInteger("Hit", 0);
    Step(world, 1);
    EXPECT_EQ(a->CurrentState(), "Idle");
}

TEST(AnimationEvents, CallMethodsWithAndWithoutArgumentAtTheirTimeAndEveryLoop) {
    Rig rig;
    auto* second = rig.object->AddComponent<AnimationTestReceiver>();
    Step(rig.world, 20);  // 1.25 s of the 1 s looping Idle clip
    // The 20 frames reach 1.25 s, so Blink, at 0.25 in the clip, comes again at 1 + 0.25. That
    // second call falls on the last frame: an event exactly at the clip time reached still fires
    // in that frame.
    const std::vector<Call> expected = {
        {"Blink", 0.25}, {"Hit(3)", 0.5}, {"Scale(20/10)", 0.75}, {"Blink", 1.25}};
    EXPECT_EQ(Events(*rig.receiver), expected);
    EXPECT_EQ(Events(*second), expected);  // every component of the object that has the method
    EXPECT_EQ(rig.animator->CurrentState(), "Idle");
    // NormalizedTime goes on counting over the loops, 1.25 lengths here, while StateTime starts
    // again with each loop and stands at 0.25 s.
    EXPECT_FLOAT_EQ(rig.animator->NormalizedTime(), 1.25f);
    EXPECT_FLOAT_EQ(rig.animator->StateTime(), 0.25f);
}

TEST(AnimationEvents, AnEventThatChangesTheStateEndsTheRest) {
    Rig rig(4);
    rig.receiver->waveOnHit = "Wave";
    // At speed 4 a step of 0.25 s covers 4 x 0.25 = 1 s of the clip, so three events are due in a
    // single frame.
    rig.world.Step(0.25);  // the whole 1 s Idle clip in one step: Blink, Hit, (Scale)
    const auto events = Events(*rig.receiver);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].what, "Hit(3)");
    // Hit's handler has started Wave, so Scale, due later in the same step, belongs to a clip no
    // longer playing and is not sent. What is left of the step is not spent on Wave either: it
    // stands at 0.
    EXPECT_EQ(rig.animator->CurrentState(), "Wave");
    EXPECT_FLOAT_EQ(rig.animator->StateTime(), 0);
}

TEST(AnimationEvents, SpeedAndTimeScaleSetWhenEventsFire) {
    // An event's game time is its clip time divided by the speed: Blink at 0.25 comes at 0.125
    // with speed 2 and at 0.5 with speed 0.5.
    const struct {
        float speed;
        double blinkAt, hitAt;
    } cases[] = {{2.0f, 0.125, 0.25}, {0.5f, 0.5, 1.0}, {1.0f, 0.25, 0.5}};
    for (const auto& c : cases) {
        Rig rig(c.speed);
        // 16 frames make 1 s, just enough for Hit at speed 0.5, due at 0.5 / 0.5 = 1.0. Faster
        // rows may log more events, so only a minimum of two is asked for.
        Step(rig.world, 16);
        const auto events = Events(*rig.receiver);
        ASSERT_GE(events.size(), 2u) << "speed " << c.speed;
        EXPECT_EQ(events[0], (Call{"Blink", c.blinkAt})) << "speed " << c.speed;
        EXPECT_EQ(events[1], (Call{"Hit(3)", c.hitAt})) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(rig.animator->Speed(), c.speed);
    }

    // A time scale of 0 holds the clip; speed 0 too; a disabled animator does nothing.
    Rig rig;
    rig.world.SetTimeScale(0);
    Step(rig.world, 40);
    rig.world.SetTimeScale(1);
    rig.animator->Speed(0);
    Step(rig.world, 40);
    rig.animator->Speed(1);
    rig.animator->SetEnabled(false);
    Step(rig.world, 40);
    EXPECT_TRUE(Events(*rig.receiver).empty());
    EXPECT_FLOAT_EQ(rig.animator->StateTime(), 0);
    rig.animator->SetEnabled(true);
    Step(rig.world, 4);  // 2.5 s held, 2.5 s at speed 0, 2.5 s off, then 0.25 s played
    // A time scale of 0 stops game time itself, but speed 0 and a disabled animator let it run on:
    // 2.5 + 2.5 + 0.25 = 5.25.
    EXPECT_EQ(Events(*rig.receiver), (std::vector<Call>{{"Blink", 5.25}}));
}

TEST(AnimationEvents, TransitionsStartTheNewClipWithItsEventsAtZero) {
    Rig rig;
    Animator& a = *rig.animator;
    // Two frames reach 0.125 s, so the transition comes in the third, before Idle gets to its
    // Blink at 0.25.
    Step(rig.world, 2);
    a.SetBool("Walk", true);
    // At 0.1875 the transition fires and the new clip plays that same frame, from its event
    // at 0: the clip stands at 0.0625 after it.
    Step(rig.world, 1);
    EXPECT_EQ(a.CurrentState(), "Walk");
    EXPECT_FLOAT_EQ(a.StateTime(), 0.0625f);
    // Game time now runs 0.125 ahead of the clip, so Step(right) at 0.25 in the clip is logged at
    // 0.375, and the loop's restart at 0.5 gives the second Step(left) at 0.625.
    Step(rig.world, 8);  // through one 0.5 s loop of Walk
    const std::vector<Call> walk = {
        {"Step(left)", 0.1875}, {"Step(right)", 0.375}, {"Step(left)", 0.625}};
    EXPECT_EQ(Events(*rig.receiver), walk);

    // A float condition, then a clip that does not loop: it holds at its end, its last event
    // fires once, and its exit-time transition waits for the end.
    a.SetFloat("Blend", 0.9f);
    Step(rig.world, 1);
    EXPECT_EQ(a.CurrentState(), "Run");
    a.SetInteger("Anim", 7);
    Step(rig.world, 1);
    EXPECT_EQ(a.CurrentState(), "Wave");
    // Undoes the values that led to Walk, Run and Wave, so they cannot pull the animator away
    // again once it is back in Idle. Wave itself must play on regardless.
    a.SetInteger("Anim", 0);
    a.SetBool("Walk", false);
    a.SetFloat("Blend", 0);
    rig.receiver->calls.clear();
    // Wave already played one frame when it was entered, so six more make 7 of the 8 frames in its
    // 0.5 s.
    Step(rig.world, 6);
    EXPECT_EQ(a.CurrentState(), "Wave");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 7.0f / 8.0f);
    Step(rig.world, 1);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1.0f);
    EXPECT_EQ(Events(*rig.receiver).size(), 1u);
    EXPECT_EQ(Events(*rig.receiver)[0].what, "Done(true)");
    // The exit is taken in the frame after the one that reached the end, and the event count below
    // shows that Done is not sent again.
    Step(rig.world, 1);
    EXPECT_EQ(a.CurrentState(), "Idle");
    EXPECT_EQ(Events(*rig.receiver).size(), 1u);

    // The second argument is a share of the clip and not seconds: half of Walk's 0.5 s is 0.25 s.
    EXPECT_TRUE(a.Play("Walk", 0.5f));
    EXPECT_EQ(a.CurrentState(), "Walk");
    EXPECT_FLOAT_EQ(a.StateTime(), 0.25f);
    EXPECT_FALSE(a.Play("Fly"));
}

TEST(AnimationIK, PassCallsOnAnimatorIKAfterUpdateOnlyWhenAsked) {
    Rig rig;
    Step(rig.world, 3);
    // Rig leaves ikPass at its default, which must mean no pass at all.
    for (const Call& c : rig.receiver->calls) EXPECT_EQ(c.what.rfind("IK", 0), std::string::npos);

    rig.animator->ikPass = true;
    rig.receiver->calls.clear();
    Step(rig.world, 2);
    const std::vector<Call> frames = {
        {"Update", 0.25}, {"IK(0)", 0.25}, {"Update", 0.3125}, {"IK(0)", 0.3125}};
    std::vector<Call> perFrame;
    // Blink also falls on 0.25, the first of these two frames. Events would drop exactly the lines
    // wanted here, so the log is filtered by name instead.
    for (const Call& c : rig.receiver->calls)
        if (c.what == "Update" || c.what == "IK(0)") perFrame.push_back(c);
    EXPECT_EQ(perFrame, frames);

    // Components switched off and a switched-off animator get no pass.
    rig.receiver->SetEnabled(false);
    rig.receiver->calls.clear();
    Step(rig.world, 1);
    EXPECT_TRUE(rig.receiver->calls.empty());
    rig.receiver->SetEnabled(true);
    rig.animator->SetEnabled(false);
    Step(rig.world, 1);
    // Only the animator is off now, so the receiver still updates but gets no pass. This is frame
    // 3 + 2 + 1 + 1 = 7, at 7/16 = 0.4375 s.
    EXPECT_EQ(rig.receiver->calls, (std::vector<Call>{{"Update", 0.4375}}));
}

TEST(AnimationIK, GoalsAndLookAtAreStoredAndWeightsClamped) {
    Rig rig;
    Animator& a = *rig.animator;
    const AvatarIKGoal goals[] = {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot,
                                  AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand};
    // The position weights are 0, 0.25, 0.5 and 0.75 and the rotation weights run the other way,
    // so goals or weights that got mixed up would show.
    for (int i = 0; i < 4; ++i) {
        const float w = 0.25f * float(i);
        a.SetIKPositionWeight(goals[i], w);
        a.SetIKRotationWeight(goals[i], 1 - w);
        a.SetIKPosition(goals[i], {float(i), 1, 2});
        a.SetIKRotation(goals[i], Quaternion::Euler(0, 90.0f * float(i), 0));
    }
    // Read back only after all four goals are written, so one goal overwriting another's values is
    // noticed.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a.GetIKPositionWeight(goals[i]), 0.25f * float(i));
        EXPECT_FLOAT_EQ(a.GetIKRotationWeight(goals[i]), 1 - 0.25f * float(i));
        EXPECT_EQ(a.GetIKPosition(goals[i]), (Vector3{float(i), 1, 2}));
        // Compared by the angle between them, because a quaternion and its negative are the same
        // rotation and rounding makes exact equality unreliable.
        EXPECT_NEAR(
            Quaternion::Angle(a.GetIKRotation(goals[i]), Quaternion::Euler(0, 90.0f * float(i), 0)),
            0, 1e-3);
    }
    // Weights are limited to the range 0 to 1: 3 is kept as 1, and -1 as 0.
    a.SetIKPositionWeight(AvatarIKGoal::LeftHand, 3);
    a.SetIKRotationWeight(AvatarIKGoal::LeftHand, -1);
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);
    EXPECT_FLOAT_EQ(a.GetIKRotationWeight(AvatarIKGoal::LeftHand), 0);
    a.SetLookAtWeight(0.5f);
    a.SetLookAtPosition({3, 4, 5});
    Step(rig.world, 5);  // kept across frames
    EXPECT_FLOAT_EQ(a.GetLookAtWeight(), 0.5f);
    EXPECT_EQ(a.GetLookAtPosition(), (Vector3{3, 4, 5}));
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.75f);
    // Goals by name in scene data.
    EXPECT_EQ(EnumNames(AvatarIKGoal{}).size(), 4u);
    EXPECT_STREQ(EnumNames(AvatarIKGoal{})[2].name, "LeftHand");
}

TEST(AnimationScene, AnimatorFieldsFromSceneData) {
    // Declared before the world, which is given a pointer to it, so it is destroyed after the
    // world.
    SceneLibrary scenes(kPackage);
    World world;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Stage"));
    SceneObject* walker = world.Find("Walker");
    ASSERT_TRUE(walker);
    auto* a = walker->GetComponent<Animator>();
    auto* r = walker->GetComponent<AnimationTestReceiver>();
    ASSERT_TRUE(a && r);
    EXPECT_FLOAT_EQ(a->Speed(), 2);
    EXPECT_TRUE(a->ikPass);
    // Equal shared pointers mean the very same object: the scene and this test must get one
    // controller from the asset database, not two parsed copies.
    EXPECT_EQ(a->Controller(), Controller("animation/Walker.json"));
    // At the scene's speed of 2, two frames cover 2 x 0.125 = 0.25 s of the clip, so Blink fires
    // at game time 0.125.
    Step(world, 2);
    EXPECT_EQ(Events(*r), (std::vector<Call>{{"Blink", 0.125}}));
}

TEST(AnimationController, BrokenControllersSayWhere) {
    // Each row breaks one rule, and most expected texts name the place as a path with indexes from
    // 0. Some rules span several parts: an event at 2 lies outside a clip of length 1, and a
    // condition's mode must fit its parameter's type, so a float takes no equals and a bool no
    // greater.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"states": []})", "states: a controller needs at least one state"},
        {R"({"states": [{"name": "A", "length": 0}]})", "states[0].length: must be above 0"},
        {R"({"states": [{"name": "A"}], "speed": 1})", "controller: unknown key \"speed\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: \"A\" given twice"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState: no state \"B\""},
        {R"({"parameters": [{"name": "P", "type": "string"}], "states": [{"name": "A"}]})",
         "parameters[0].type: expected bool, int or float"},
        {R"({"parameters": [{"name": "P", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
         "parameters[0].default: expected an integer"},
        {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 2, "method": "M"}]}]})",
         "states[0].events[0].time: outside the clip"},
        {R"({"states": [{"name": "A", "events": [{"time": 0, "method": "M", "arg": [1]}]}]})",
         "states[0].events[0].arg: expected an int"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]})",
         "transitions[0].to: no state \"Z\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "transitions[0]: a transition needs a condition or an exitTime"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"parameter": "Q", "mode": "if"}]}]})",
         "transitions[0].conditions[0].parameter: no parameter \"Q\""},
        {R"({"parameters": [{"name": "F", "type": "float"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "F", "mode": "equals", "value": 1}]}]})",
         "transitions[0].conditions[0].mode: \"equals\" does not fit the float parameter \"F\""},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "B", "mode": "greater", "value": 1}]}]})",
         "does not fit the bool parameter"},
        {R"({"states": [{"name": "A"})", "json:"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so a message left from the row before cannot satisfy the
        // search.
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.text, error), nullptr) << c.text;
        // Searched for as a part of the message, so a row can give only the beginning or a middle
        // piece, such as json: for the text that is cut off.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n -> " << error;
    }
}

}  // namespace
}  // namespace platform
