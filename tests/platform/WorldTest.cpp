// Engine semantics the game's timings rely on: the frame order, clocks, routines,
// scheduled calls, tweens, handles, activation and scene loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/StaticVariables.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "tests/platform/EngineTestKit.h"

using namespace platform;
using enginetest::Counter;
using enginetest::Probe;
using enginetest::StepFrames;

namespace {

// A component whose routine is set from outside, for driving waits.
class RoutineHost : public Component {
    TB_CLASS(RoutineHost, Component)
    int Resumes = 0;
    uint64_t ResumedFrame = 0;
    double ResumedAt = -1;
};
void RoutineHost::Reflect(ClassBuilder<RoutineHost>&) {}
TB_REGISTER_CLASS(RoutineHost)

template <class Wait>
Routine WaitOnce(RoutineHost& host, const Wait& wait) {
    // The coroutine keeps both parameters as references, so the host and the awaited object must
    // outlive the wait. That is why the tests pass named locals or statics and not temporaries,
    // which would be gone at the end of the statement that starts the routine.
    co_await wait;
    host.Resumes++;
    host.ResumedFrame = Time::FrameCount();
    host.ResumedAt = Time::GameTime();
}

// Has no end of its own, so it runs until it is stopped or its object is deactivated or destroyed.
// The wait comes before the count: starting it leaves Resumes at 0, and each frame it lives
// through adds 1. Two of these on one host add to the same counter.
Routine WaitForever(RoutineHost& host) {
    for (;;) {
        co_await NextFrame{};
        host.Resumes++;
    }
}

// The first live Manager to awake claims the static Instance, and a later one leaves it alone.
// Instance outlives any one World, so tests that depend on who holds it reset it first.
class Manager : public Component {
    TB_CLASS(Manager, Component)
    static Handle<Manager> Instance;
    void Awake() override { RegisterSingleInstance(Instance, this); }
};
Handle<Manager> Manager::Instance;
void Manager::Reflect(ClassBuilder<Manager>&) {}
TB_REGISTER_CLASS(Manager)

// Builds scenes in code: "A" holds a Manager and a Probe, "B" a Manager.
class CodeScenes : public SceneSource {
public:
    bool Build(World& world, std::string_view name, std::vector<std::string>& errors) override {
        // Fails before any object is created, so a failed load has nothing of the new scene to
        // clear away.
        if (name == "Missing") {
            errors.push_back("no such scene");
            return false;
        }
        SceneObject* o = world.CreateObject(std::string(name) + "Manager");
        o->AddComponent<Manager>();
        if (name == "A") o->AddComponent<Probe>()->Label = "a";
        return true;
    }
    // A scene's position here is its build index: "A" is 0 and "B" is 1. The span only views
    // order_, so the vector has to stay alive and unchanged while a caller reads it.
    std::span<const std::string> BuildOrder() const override { return order_; }

private:
    std::vector<std::string> order_{"A", "B"};
};

}  // namespace

TEST(World, HooksRunInLifecycleOrder) {
    World world;
    Probe::Log().clear();
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Probe>()->Label =
        "p";  // Awake and OnEnable ran inside AddComponent, before Label was set
    // Drops the hooks that were logged without a label, leaving just what the two frames add.
    Probe::Log().clear();
    StepFrames(world, 2);
    // Start comes once, right before the first Update; the second frame adds a bare Update.
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"p.Start", "p.Update", "p.Update"}));

    Probe::Log().clear();
    o->SetActive(false);
    StepFrames(world, 1);
    o->SetActive(true);
    // The object is active again when this is called, so it still gets its Update in the coming
    // frame. OnDisable and OnDestroy follow when that frame ends. Reactivation logs OnEnable
    // alone, with no second Awake or Start.
    world.Destroy(o);
    StepFrames(world, 1);
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.Update",
                                                      "p.OnDisable", "p.OnDestroy"}));
}

TEST(World, InactiveObjectAwakesWhenFirstActivated) {
    World world;
    Probe::Log().clear();
    SceneObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    SceneObject* child = world.CreateObject("child", parent);
    // Under an inactive parent AddComponent runs no hook, so the label is in place before Awake.
    // The later log therefore reads "c.Awake", where an active object would have logged ".Awake".
    auto* probe = child->AddComponent<Probe>();
    probe->Label = "c";
    EXPECT_TRUE(Probe::Log().empty());
    // ActiveSelf is the child's own flag and stays true; ActiveInHierarchy also needs every
    // ancestor to be active.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST(World, DisabledComponentAwakesButGetsNoEnableOrUpdate) {
    World world;
    Probe::Log().clear();
    SceneObject* o = nullptr;
    {
        // The scope holds the hooks back while the object is being put together. Without it Awake
        // and OnEnable would run inside AddComponent, before the label was set and the component
        // disabled.
        World::BuildScope scope(world);
        o = world.CreateObject("o");
        auto* p = o->AddComponent<Probe>();
        p->Label = "d";
        p->SetEnabled(false);
    }
    StepFrames(world, 2);
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"d.Awake"}));
    // Awake has already run and is not repeated: enabling for the first time brings OnEnable, then
    // Start and Update in the next frame.
    o->GetComponent<Probe>()->SetEnabled(true);
    StepFrames(world, 1);
    EXPECT_EQ(Probe::Log(),
              (std::vector<std::string>{"d.Awake", "d.OnEnable", "d.Start", "d.Update"}));
}

TEST(World, FixedStepsFollowGameTime) {
    struct Case {
        double frameTime;
        float timeScale;
        int frames;
        int fixedSteps;
    };
    const Case cases[] = {
        {1.0 / 60.0, 1.0f, 60, 50},  // 1 s of game time = 50 steps of 0.02 s
        {1.0 / 30.0, 1.0f, 30, 50}, {1.0 / 60.0, 0.0f, 60, 0},  // paused: no steps
        {1.0 / 60.0, 2.0f, 30, 50}, {1.0, 1.0f, 3, 50},         // frame time capped at 1/3 s
    };
    for (const Case& c : cases) {
        World world;
        world.SetTimeScale(c.timeScale);
        int steps = 0;
        // A local class cannot use the enclosing function's local variables, so the count is
        // reached through a pointer, which must be set before the first step.
        struct Counting : FrameSystem {
            int* steps;
            void FixedStep(World&, float) override { ++*steps; }
        } system;
        system.steps = &steps;
        world.AddSystem(&system);
        // Each running case adds up to 1 s of game time: 30 frames of 1/60 s at scale 2, or 3
        // frames of 1 s cut to 1/3 s each. The count must be exactly 50, so a sum that rounding
        // left just short of 1 s would lose the last step and fail.
        StepFrames(world, c.frames, c.frameTime);
        EXPECT_EQ(steps, c.fixedSteps) << "frame " << c.frameTime << " scale " << c.timeScale;
    }
}

TEST(Routines, GameTimeWaitResumesInTheFrameThatReachesTarget) {
    struct Case {
        double frameTime;
        float seconds;
        uint64_t frame;  // the frame the routine resumes in
    };
    const Case cases[] = {
        {1.0 / 60.0, 2.0f, 120}, {1.0 / 60.0, 0.5f, 30}, {1.0 / 30.0, 3.0f, 90},
        {0.1, 0.25f, 3},         {1.0 / 60.0, 0.0f, 1},  // a zero wait still waits one frame
    };
    for (const Case& c : cases) {
        World world;
        auto* host = world.CreateObject("host")->AddComponent<RoutineHost>();
        const WaitForSeconds wait(c.seconds);
        host->StartRoutine(WaitOnce(*host, wait));
        // Runs the frames before the expected one, so the checks on both sides of the next Step
        // pin the wait to a single frame. With 0.25 s at 0.1 s a frame, two frames reach 0.2 s and
        // the third passes the target at 0.3 s.
        for (uint64_t f = 1; f < c.frame; ++f) world.Step(c.frameTime);
        EXPECT_EQ(host->Resumes, 0) << c.seconds << " s at " << c.frameTime;
        world.Step(c.frameTime);
        EXPECT_EQ(host->Resumes, 1) << c.seconds << " s at " << c.frameTime;
        // Every case has a World of its own and frame numbers start over with it: the first Step
        // is frame 1.
        EXPECT_EQ(host->ResumedFrame, c.frame);
    }
}

TEST(Routines, TimeScaleZeroHoldsGameWaitsButNotRealTimeWaits) {
    World world;
    auto* game = world.CreateObject("game")->AddComponent<RoutineHost>();
    auto* real = world.CreateObject("real")->AddComponent<RoutineHost>();
    game->StartRoutine(WaitOnce(*game, StaticVariables::waitZeroFiveSec));
    real->StartRoutine(WaitOnce(*real, StaticVariables::waitOneSecReal));
    world.SetTimeScale(0);
    StepFrames(world, 120);
    EXPECT_EQ(game->Resumes, 0);
    EXPECT_EQ(real->Resumes, 1);
    // Real time here is the sum of the frame times passed to Step, not the wall clock, so 60
    // frames of 1/60 s make the second even with the time scale at 0.
    EXPECT_EQ(real->ResumedFrame, 60u);
    world.SetTimeScale(1);
    // The half second needs 30 running frames. Holding at 29 and resuming at 30 shows that none of
    // the 120 paused frames counted towards it.
    StepFrames(world, 29);
    EXPECT_EQ(game->Resumes, 0);
    StepFrames(world, 1);
    EXPECT_EQ(game->Resumes, 1);
}

TEST(Routines, StartRunsToFirstWaitAndStopsWithDeactivation) {
    World world;
    SceneObject* o = world.CreateObject("o");
    auto* host = o->AddComponent<RoutineHost>();
    RoutineHandle r = host->StartRoutine(WaitForever(*host));
    EXPECT_TRUE(host->IsRoutineRunning(r));
    StepFrames(world, 3);
    // Three resumes in three frames mean the routine was already at its first wait when
    // StartRoutine returned. A start put off until the next frame would give 2.
    EXPECT_EQ(host->Resumes, 3);

    host->SetEnabled(false);  // disabling the component alone leaves it running
    StepFrames(world, 1);
    EXPECT_EQ(host->Resumes, 4);

    // Unlike disabling the component, deactivating the object ends the routine for good:
    // activating it again does not bring it back, and the count stays at 4.
    o->SetActive(false);
    EXPECT_FALSE(host->IsRoutineRunning(r));
    o->SetActive(true);
    StepFrames(world, 3);
    EXPECT_EQ(host->Resumes, 4);

    // And a routine cannot start on an inactive object.
    o->SetActive(false);
    // The refusal shows as an empty handle, so a caller that needs the routine has to check what
    // StartRoutine returns.
    EXPECT_TRUE(host->StartRoutine(WaitForever(*host)).IsEmpty());
}

TEST(Routines, StopOneStopAllAndDestroyEndThem) {
    World world;
    SceneObject* o = world.CreateObject("o");
    auto* host = o->AddComponent<RoutineHost>();
    RoutineHandle a = host->StartRoutine(WaitForever(*host));
    RoutineHandle b = host->StartRoutine(WaitForever(*host));
    host->StopRoutine(a);
    StepFrames(world, 2);
    // Both routines count on the same host, so 2 after two frames means that just one of them ran;
    // with both it would be 4.
    EXPECT_EQ(host->Resumes, 2);
    EXPECT_TRUE(host->IsRoutineRunning(b));
    host->StopAllRoutines();
    EXPECT_FALSE(host->IsRoutineRunning(b));
    host->StartRoutine(WaitForever(*host));
    world.Destroy(o);
    StepFrames(world, 1);  // still runs this frame: the destroy happens at its end
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST(Routines, WaitOnOperationAndOnAnotherRoutine) {
    // An operation that finishes when the test says so. It is declared before the world and so
    // outlives any routine that still refers to it.
    struct Flag : AsyncOperation {
        bool done = false;
        bool IsDone() const override { return done; }
    } op;
    World world;
    auto* host = world.CreateObject("o")->AddComponent<RoutineHost>();
    host->StartRoutine(WaitOnce(*host, op));
    StepFrames(world, 5);
    EXPECT_EQ(host->Resumes, 0);
    // Set between frames with no notification to the routine; the next frame sees IsDone return
    // true and resumes it.
    op.done = true;
    StepFrames(world, 1);
    EXPECT_EQ(host->Resumes, 1);

    const WaitForSeconds second(1.0f);
    RoutineHandle inner = host->StartRoutine(WaitOnce(*host, second));
    // Waits on the handle of the inner routine, which is itself waiting out one second. Both count
    // on the same host.
    host->StartRoutine(WaitOnce(*host, inner));
    StepFrames(world, 59);
    EXPECT_EQ(host->Resumes, 1);
    StepFrames(world, 1);
    EXPECT_EQ(host->Resumes, 3);  // the inner one, and the outer one in the same phase
}

TEST(ScheduledCalls, DelayZeroRunsInTheNextPhaseNeverInsideTheCall) {
    World world;
    auto* counter = world.CreateObject("o")->AddComponent<Counter>();
    counter->Invoke("Tick", 0);
    // Even with no delay the call is just queued, so code after Invoke runs before Tick does.
    // IsInvoking stays true until the call has been made.
    EXPECT_EQ(counter->Calls, 0);
    EXPECT_TRUE(counter->IsInvoking("Tick"));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(counter->Calls, 1);
    EXPECT_FALSE(counter->IsInvoking("Tick"));
}

TEST(ScheduledCalls, RepeatingOnGameTimeAndCancel) {
    World world;
    auto* counter = world.CreateObject("o")->AddComponent<Counter>();
    counter->InvokeRepeating("Tick", 0, 0.5f);
    StepFrames(world, 60);  // 1 s: at 0 (first frame), 0.5, 1.0
    EXPECT_EQ(counter->Calls, 3);
    world.SetTimeScale(0);
    StepFrames(world, 60);
    EXPECT_EQ(counter->Calls, 3);
    world.SetTimeScale(1);
    counter->CancelInvoke("Tick");
    StepFrames(world, 60);
    EXPECT_EQ(counter->Calls, 3);
    EXPECT_FALSE(counter->IsInvoking());
    // Stops the test here if calls are missing, since the lines below index into the list.
    ASSERT_GE(counter->CallTimes.size(), 3u);
    // The repeats keep to multiples of the interval from the moment of scheduling. Counting from
    // the first frame instead would put this one near 0.517.
    EXPECT_NEAR(counter->CallTimes[1], 0.5, 1e-6);
    EXPECT_NEAR(counter->CallTimes[2], 1.0, 1e-6);
}

TEST(ScheduledCalls, KeepRunningWhileInactiveAndEndWithTheComponent) {
    World world;
    SceneObject* o = world.CreateObject("o");
    auto* counter = o->AddComponent<Counter>();
    counter->Invoke("Tick", 0.1f);
    // Scheduled calls differ from routines here: deactivating the object does not end them. The
    // call is due after 6 frames, well within the 10 stepped.
    o->SetActive(false);
    StepFrames(world, 10);
    EXPECT_EQ(counter->Calls, 1);
    counter->Invoke("Tick", 0.1f);
    world.Destroy(o);
    StepFrames(world, 20);
    // The counter went with its object at the end of the first of these frames, so its pointer can
    // no longer be read and the check asks the world instead.
    EXPECT_EQ(world.Invokes().Count(), 0u);
}

TEST(Tweens, FloatIntegerAndDelayedCalls) {
    World world;
    SceneObject* o = world.CreateObject("o");
    std::vector<float> fills;
    bool filled = false;
    // The setter is called in every frame, paused ones included, so fills gets one entry a frame:
    // 30 zeros while paused, then 30 rising values.
    world.Tweens().Float(
        o, 0.0f, 1.0f, 0.5f, [&](float v) { fills.push_back(v); }, [&] { filled = true; });
    std::vector<int> counts;
    // Five values in 0.05 s, which is 3 frames: some frames have to report more than one value so
    // that none is left out.
    world.Tweens().Integer(o, 10, 15, 0.05f, [&](int v) { counts.push_back(v); });
    bool realFired = false, gameFired = false;
    // The empty target ties the call to no object. With ignoreTimeScale it fires during the 30
    // paused frames, while the plain call below needs 30 running ones.
    world.Tweens().DelayedCall(
        {}, 0.5f, [&] { realFired = true; }, /*ignoreTimeScale=*/true);
    world.Tweens().DelayedCall({}, 0.5f, [&] { gameFired = true; });
    world.SetTimeScale(0);
    StepFrames(world, 30);
    EXPECT_TRUE(realFired);
    EXPECT_FALSE(gameFired);
    EXPECT_TRUE(counts.empty() || counts.back() == 10);
    world.SetTimeScale(1);
    StepFrames(world, 30);
    EXPECT_TRUE(gameFired);
    EXPECT_TRUE(filled);
    ASSERT_EQ(fills.size(), 60u);
    EXPECT_EQ(fills[29], 0.0f);  // held while paused
    // Index 44 is the 15th running frame: 0.25 s into a 0.5 s tween, so half way.
    EXPECT_NEAR(fills[44], 0.5f, 1e-5);
    EXPECT_EQ(fills.back(), 1.0f);
    // The start value 10 is not reported, while the end value is.
    EXPECT_EQ(counts, (std::vector<int>{11, 12, 13, 14, 15}));
}

TEST(Tweens, IntegerCountsMakeABoundedNumberOfStepsAndEndExactly) {
    // Held as 64 bits because it is compared and combined with distances that do not fit in an
    // int.
    constexpr int64_t kMaxSteps = Tweener::kMaxIntegerSteps;
    const struct {
        int from, to;
    } cases[] = {
        {10, 15},
        {0, 1000},
        {0, 1001},
        {-5, 5},
        {7, 7},
        {20, -20},
        {0, 999'999'999},
        {INT_MAX, INT_MIN},
        {INT_MIN, INT_MAX},
        {INT_MAX - 3, INT_MAX},
        {-1, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        World world;
        SceneObject* o = world.CreateObject("o");
        std::vector<int> steps;
        int completions = 0;
        TweenId id;
        // The id is declared on a line of its own so that the step callback below can capture it
        // by reference and kill the tween.
        id = world.Tweens().Integer(
            o, c.from, c.to, 1.0f,
            [&](int v) {
                steps.push_back(v);
                // A runaway count is cut off here rather than left to run for minutes.
                if (static_cast<int64_t>(steps.size()) > kMaxSteps) world.Tweens().Kill(id);
            },
            [&] { ++completions; });
        StepFrames(world, 30);
        // Thirty of the 60 frames have passed. A count that has reported nothing, as from 7 to 7,
        // still stands at its start value.
        const int64_t halfway = steps.empty() ? c.from : steps.back();
        StepFrames(world, 29);
        // One frame short of the second no count may be complete, not even 7 to 7, which has no
        // steps to make but still takes its full time.
        EXPECT_EQ(completions, 0);
        StepFrames(world, 1);  // one second of game time: the count is over
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(world.Tweens().IsActive(id));

        // Widened before subtracting: from INT_MAX to INT_MIN is 4,294,967,295, which would
        // overflow an int.
        const int64_t distance = std::abs(int64_t{c.to} - int64_t{c.from});
        // Division rounded up, and at least 1. If the bound were 1000, a distance of 1000 would
        // give stride 1 and 1000 steps, while 1001 would give stride 2 and (1001 + 1) / 2 = 501
        // steps. A distance of 0 gives stride 1 and no steps.
        const int64_t stride = std::max<int64_t>(1, (distance + kMaxSteps - 1) / kMaxSteps);
        // Every stride-th value short of the end, then the end: never more than the bound.
        EXPECT_EQ(static_cast<int64_t>(steps.size()), (distance + stride - 1) / stride);
        EXPECT_LE(static_cast<int64_t>(steps.size()), kMaxSteps);
        // With no distance there are no steps, and back() on an empty vector is undefined.
        if (distance == 0) continue;
        EXPECT_EQ(steps.back(), c.to);  // exactly, however far the count went
        // Strictly in one direction, never past the end, about half way at half time.
        const int64_t dir = c.to > c.from ? 1 : -1;
        // Being 64 bits wide, it keeps the subtractions below from overflowing near the int
        // limits. Multiplying by dir then lets one comparison serve counts in both directions.
        int64_t previous = c.from;
        for (const int v : steps) {
            EXPECT_GT((v - previous) * dir, 0) << v;
            EXPECT_LE((v - int64_t{c.to}) * dir, 0) << v;
            previous = v;
        }
        // Compares twice the value with the sum of both ends, which avoids halving an odd sum. The
        // count may be off by one stride plus one. From 10 to 15, a value of 12 gives |24 - 25| =
        // 1, within the 4 allowed.
        EXPECT_LE(std::abs(2 * halfway - c.from - int64_t{c.to}), 2 * stride + 2);
        // A short count reports every value on the way.
        if (distance <= kMaxSteps) {
            for (size_t i = 0; i < steps.size(); ++i) {
                // Uses i + 1 because the start is not reported: from 10 to 15 the first entry is
                // 11.
                EXPECT_EQ(steps[i], c.from + dir * static_cast<int64_t>(i + 1));
            }
        }
    }
}

TEST(Tweens, TargetGoneEndsQuietly) {
    World world;
    SceneObject* o = world.CreateObject("o");
    int applied = 0;
    bool completed = false;
    world.Tweens().Float(
        o, 0, 1, 1.0f, [&](float) { ++applied; }, [&] { completed = true; });
    StepFrames(world, 10);
    world.Destroy(o);
    StepFrames(world, 100);
    // Ten frames before the destroy and one more in which the object still exists. After that the
    // tween is dropped, without a last value or its completion callback.
    EXPECT_EQ(applied, 11);  // the frame of the destroy still runs
    EXPECT_FALSE(completed);
    EXPECT_EQ(world.Tweens().Count(), 0u);
}

TEST(Handles, DestroyedTargetReadsAbsentAlsoThroughStaticInstance) {
    World world;
    // The handle is static, so a Manager from another test could still be registered in it.
    Manager::Instance.Reset();
    SceneObject* o = world.CreateObject("m");
    auto* first = o->AddComponent<Manager>();
    auto* second = world.CreateObject("m2")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance.Get(), first);  // the second one did not take it
    // Handles to base types follow the same object, so they must read absent together with the
    // rest once it is destroyed.
    Handle<SceneObject> object = o;
    Handle<Component> component = first;
    world.Destroy(o);
    EXPECT_TRUE(object);  // destroy is deferred to the end of the frame
    StepFrames(world, 1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    // The second Manager is still alive but does not move up: it lost its claim in Awake, and
    // nothing registers it again.
    EXPECT_FALSE(Manager::Instance);
    // A fresh object never revives an old handle, even when it reuses the slot.
    for (int i = 0; i < 10; ++i) world.CreateObject("filler");
    EXPECT_FALSE(object);
    EXPECT_NE(second, nullptr);
}

TEST(CallbackLists, InvokeInOrderWithConstantsAndSkipGoneTargets) {
    World world;
    SceneObject* o = world.CreateObject("o");
    auto* counter = o->AddComponent<Counter>();
    SceneObject* gone = world.CreateObject("gone");
    auto* goneCounter = gone->AddComponent<Counter>();
    const ClassInfo& info = counter->Class();
    std::vector<const MethodInfo*> m;
    // Looks a method up by its registered name. The vector is reused for each lookup, but the
    // pointer returned is to the MethodInfo and does not depend on it. An unregistered name makes
    // at(0) throw, which fails the test.
    auto method = [&](const char* name) {
        m.clear();
        info.FindMethods(name, m);
        return m.at(0);
    };
    CallbackList list;
    // The argument is stored with the entry at this point, and Invoke later passes it without
    // being given any itself.
    list.Add(counter, *method("TakeInt"), 7);
    list.Add(counter, *method("TakeFloat"), 2.5f);
    list.Add(counter, *method("TakeBool"), true);
    list.Add(counter, *method("TakeText"), std::string("hay"));
    list.Add(counter, *method("TakeObject"), Handle<Object>(gone));
    list.Add(goneCounter, *method("Tick"));
    list.Add(counter, *method("Peek"));
    std::vector<const MethodInfo*> setActive;
    ClassInfoOf<SceneObject>().FindMethods("SetActive", setActive);
    // Added last and aimed at the object that owns the counter. That it takes effect shows the
    // list ran to its end past the entry whose target is gone.
    list.Add(o, *setActive.at(0), false);
    world.Destroy(gone);
    // The destroy takes effect at the end of a frame, so without this step the target would still
    // exist when the list is invoked.
    StepFrames(world, 1);
    list.Invoke();
    EXPECT_EQ(counter->LastInt, 7);
    EXPECT_EQ(counter->LastFloat, 2.5f);
    EXPECT_TRUE(counter->LastBool);
    EXPECT_EQ(counter->LastText, "hay");
    EXPECT_FALSE(counter->LastObject);  // the object argument was destroyed too
    EXPECT_EQ(counter->Peeks, 1);
    EXPECT_FALSE(o->ActiveSelf());
}

TEST(Scenes, LoadAtEndOfFrameKeepsSurvivorsAndRegistersNewInstances) {
    World world;
    CodeScenes scenes;
    world.SetSceneSource(&scenes);
    Manager::Instance.Reset();
    ASSERT_TRUE(world.LoadSceneNow("A"));
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 0);
    // A copy of the handle, so scene A's manager can still be checked after Instance has passed to
    // the one from scene B.
    Handle<Manager> sceneAManager = Manager::Instance;
    ASSERT_TRUE(sceneAManager);

    SceneObject* survivor = world.CreateObject("Survivor");
    auto* survivorCounter = survivor->AddComponent<Counter>();
    world.DontDestroyOnLoad(survivor);

    Probe::Log().clear();
    world.LoadScene("B");
    EXPECT_EQ(world.ActiveSceneName(), "A");  // not inside the call
    world.Step(1.0 / 60.0);
    EXPECT_EQ(world.ActiveSceneName(), "B");
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 1);
    EXPECT_FALSE(sceneAManager);
    EXPECT_TRUE(Manager::Instance);
    EXPECT_NE(Manager::Instance, sceneAManager);
    // The load waits for the end of the frame, so scene A's probe gets a full frame, with its
    // Start and Update, before it is disabled and destroyed.
    EXPECT_EQ(Probe::Log(),
              (std::vector<std::string>{"a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(world.Find("Survivor"), survivor);
    EXPECT_EQ(survivor->GetComponent<Counter>(), survivorCounter);
    // The survivor and scene B's manager object; nothing from scene A is left.
    EXPECT_EQ(world.Roots().size(), 2u);

    world.LoadScene(0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(world.ActiveSceneName(), "A");
}

TEST(Scenes, FailedLoadCreatesNothingAndQuitsWithError) {
    World world;
    CodeScenes scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("A"));
    EXPECT_FALSE(world.LoadSceneNow("Missing"));
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(world.ExitCode(), 1);
    // Scene A's objects are gone as well: a failed load does not fall back to the scene that was
    // there before, which is why the world asks to quit.
    EXPECT_TRUE(world.Roots().empty());
}

namespace {
// Acts on the world from inside its own Update, as game code does.
class Meddler : public Component {
    TB_CLASS(Meddler, Component)
    std::function<void(Meddler&)> OnUpdate;
    void Update() override {
        // Calling an empty std::function throws, and this one is empty until a test sets it and
        // again after the callback clears it.
        if (OnUpdate) OnUpdate(*this);
    }
};
void Meddler::Reflect(ClassBuilder<Meddler>&) {}
TB_REGISTER_CLASS(Meddler)
}  // namespace

TEST(World, ChangesMadeDuringUpdateTakeEffectInOrder) {
    World world;
    Probe::Log().clear();
    SceneObject* a = world.CreateObject("a");
    a->AddComponent<Probe>()->Label = "a";
    SceneObject* b = world.CreateObject("b");
    b->AddComponent<Probe>()->Label = "b";
    // Created after both probes, so that its Update comes after theirs in the frame.
    auto* meddler = world.CreateObject("m")->AddComponent<Meddler>();
    world.Step(1.0 / 60.0);  // everyone has started
    Probe::Log().clear();

    meddler->OnUpdate = [&](Meddler& self) {
        world.Destroy(a);     // deferred: a keeps this frame
        b->SetActive(false);  // at once
        SceneObject* c = world.CreateObject("c");
        c->AddComponent<Probe>()->Label = "c";  // Awake and OnEnable now, Start next frame
        // Makes the changes happen once. It has to be the last statement, because it destroys the
        // lambda that is running, along with its captures.
        self.OnUpdate = nullptr;
    };
    world.Step(1.0 / 60.0);
    // Probes run before the meddler in this frame; the meddler's changes follow.
    // (c's label is set after AddComponent returns, so its first two hooks log without it.)
    EXPECT_EQ(Probe::Log(),
              (std::vector<std::string>{"a.Update", "b.Update", "b.OnDisable", ".Awake",
                                        ".OnEnable", "a.OnDisable", "a.OnDestroy"}));
    Probe::Log().clear();
    world.Step(1.0 / 60.0);
    // Object a is destroyed and b inactive, so c is the one probe left to log.
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"c.Start", "c.Update"}));
}

TEST(World, ReparentingUpdatesActivityAndKeepsWorldPlacement) {
    World world;
    Probe::Log().clear();
    SceneObject* hidden = world.CreateObject("hidden");
    hidden->GetTransform().LocalPosition({10, 0, 0});
    hidden->SetActive(false);
    SceneObject* o = world.CreateObject("o");
    o->GetTransform().LocalPosition({1, 2, 3});
    o->AddComponent<Probe>()->Label = "o";
    Probe::Log().clear();
    o->SetParent(hidden);
    // The hidden parent switches o off without touching o's own flag, so activating the parent is
    // enough to bring it back.
    EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"o.OnDisable"}));
    EXPECT_EQ(o->Path(), "hidden/o");
    EXPECT_TRUE(Vector3::ApproxEqual(o->GetTransform().Position(), {1, 2, 3}, 1e-5f));
    // The world position is kept and the local one worked out again: 1 - 10 = -9 along x, under a
    // parent at x = 10.
    EXPECT_TRUE(Vector3::ApproxEqual(o->GetTransform().LocalPosition(), {-9, 2, 3}, 1e-5f));
    EXPECT_EQ(world.Find("hidden/o"), nullptr);  // inactive objects are not found
    hidden->SetActive(true);
    EXPECT_EQ(world.Find("hidden/o"), o);
    // A bare name also finds an object that is not a root; the full path is not required.
    EXPECT_EQ(world.Find("o"), o);
}

namespace {
class Thrower : public Component {
    TB_CLASS(Thrower, Component)
    int Updates = 0;
    void Update() override {
        // Counted before the throw, so Updates tells how many times Update was entered.
        ++Updates;
        throw std::runtime_error("broken hay bale");
    }
    void Explode() { throw std::runtime_error("scheduled"); }
};
void Thrower::Reflect(ClassBuilder<Thrower>& b) {
    // InvokeRepeating is given a name, so the method has to be registered under it to be found.
    b.Method<&Thrower::Explode>("Explode");
}
TB_REGISTER_CLASS(Thrower)

Routine ThrowLater(RoutineHost& host) {
    // Waits first so that the exception comes up while a frame is running and not inside
    // StartRoutine.
    co_await NextFrame{};
    host.Resumes++;
    throw std::runtime_error("routine");
}
}  // namespace

TEST(World, ExceptionsFromGameCodeNeverLeaveTheFrame) {
    World world;
    SceneObject* o = world.CreateObject("o");
    auto* thrower = o->AddComponent<Thrower>();
    auto* host = o->AddComponent<RoutineHost>();
    thrower->InvokeRepeating("Explode", 0, 0.1f);
    host->StartRoutine(ThrowLater(*host));
    // Due after 3 of the 30 frames, so exceptions come from four places: Update, a scheduled call,
    // a routine and a tween.
    world.Tweens().DelayedCall({}, 0.05f, [] { throw std::runtime_error("tween"); });
    EXPECT_NO_THROW(StepFrames(world, 30));
    EXPECT_EQ(thrower->Updates, 30);  // the throw did not stop later frames
    EXPECT_EQ(host->Resumes, 1);
    // A routine that throws is over, whereas a repeating call that throws stays scheduled, as the
    // next check shows.
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
    EXPECT_TRUE(thrower->IsInvoking("Explode"));
}

TEST(Scenes, ApplicationFacadeReachesTheCurrentWorld) {
    World world;
    CodeScenes scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("A"));
    // Application is given no world and has to find the current one itself. As with
    // World::LoadScene, the change waits for the end of the next frame.
    Application::LoadScene(1);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(Application::ActiveSceneName(), "B");
    EXPECT_EQ(Application::ActiveSceneBuildIndex(), 1);
    Application::Quit();
    EXPECT_TRUE(world.QuitRequested());
    // A requested quit exits with 0, unlike the 1 that a failed scene load sets.
    EXPECT_EQ(world.ExitCode(), 0);
}
