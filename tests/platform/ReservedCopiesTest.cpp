// Copies of a template built ahead: until taken they are nowhere in the scene and ran no
// hook; Instantiate hands one out exactly as it would build a fresh copy, and builds when
// the spare copies run out.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WorldDigest.h"
#include "tests/platform/EngineTestKit.h"

using namespace platform;
using enginetest::Probe;
using enginetest::StepFrames;

namespace {

// "Pack" with a Probe, an inactive child "Glow" with a Probe and an active child "Lid".
class PackTemplate final : public Template {
public:
    mutable int builds = 0;
    SceneObject* Build(World& world, SceneObject* parent) const override {
        ++builds;
        World::BuildScope scope(world);
        SceneObject* root = world.CreateObject("Pack", parent);
        root->GetTransform().LocalPosition(Vector3{1, 2, 3});
        root->AddComponent<Probe>()->Label = "pack";
        SceneObject* glow = world.CreateObject("Glow", root);
        glow->AddComponent<Probe>()->Label = "glow";
        glow->SetActive(false);
        world.CreateObject("Lid", root)->GetTransform().LocalScale(Vector3{2, 2, 2});
        return root;
    }
};

uint64_t DigestOf(const World& world) {
    Digest d;
    AddWorldObjects(world, d);
    return d.Value();
}

// The same world built twice, once with copies reserved: the same objects, hooks and digest.
struct PlayResult {
    uint64_t digest = 0;
    std::vector<std::string> log;
    int builds = 0;
    size_t rootsBeforeTaking = 0;
};

PlayResult Play(size_t reserved, int copies) {
    Probe::Log().clear();
    auto source = std::make_shared<PackTemplate>();
    World world;
    SceneObject* field = world.CreateObject("Field");
    world.ReserveCopies(source, reserved);
    PlayResult run;
    run.rootsBeforeTaking = world.Roots().size();
    StepFrames(world, 2);
    for (int i = 0; i < copies; ++i) {
        SceneObject* copy = i % 2 ? world.Instantiate(*source, field)
                                  : world.Instantiate(*source, Vector3{5, 0, float(i)},
                                                      Quaternion::Identity(), field);
        // Each copy is new: changing one leaves the next untouched.
        copy->FindChild("Lid")->SetActive(false);
    }
    StepFrames(world, 2);
    run.digest = DigestOf(world);
    run.log = Probe::Log();
    run.builds = source->builds;
    return run;
}

}  // namespace

TEST(ReservedCopies, TakenCopiesAreAsFreshCopiesAndRunOutIntoBuilding) {
    const PlayResult fresh = Play(0, 3);
    EXPECT_EQ(fresh.builds, 3);
    struct Case {
        size_t reserved;
        int buildsAfterReserve;  // builds in play, beyond the reserved
    };
    for (const Case c : {Case{1, 2}, Case{3, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.reserved);
        const PlayResult pooled = Play(c.reserved, 3);
        EXPECT_EQ(pooled.rootsBeforeTaking, 1u);  // the spare copies are not in the scene
        EXPECT_EQ(pooled.builds, static_cast<int>(c.reserved) + c.buildsAfterReserve);
        EXPECT_EQ(pooled.digest, fresh.digest);
        EXPECT_EQ(pooled.log, fresh.log);  // no hook before taking; the same ones after
    }
}

TEST(ReservedCopies, SpareCopiesRunNoHookAndGoWithTheScene) {
    Probe::Log().clear();
    auto source = std::make_shared<PackTemplate>();
    {
        World world;
        world.ReserveCopies(source, 2);
        world.ReserveCopies(source, 1);  // tops up only: there are two already
        EXPECT_EQ(world.ReservedCopies(*source), 2u);
        EXPECT_EQ(source->builds, 2);
        EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
        EXPECT_EQ(world.Find("Pack"), nullptr);
        StepFrames(world, 3);
        EXPECT_TRUE(Probe::Log().empty());

        SceneObject* taken = world.Instantiate(*source);
        EXPECT_EQ(world.ReservedCopies(*source), 1u);
        EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"pack.Awake", "pack.OnEnable"}));
        EXPECT_EQ(world.Find("Pack"), taken);
        EXPECT_EQ(taken->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
        // The inactive child wakes when first switched on, as in a fresh copy.
        taken->FindChild("Glow")->SetActive(true);
        EXPECT_EQ(Probe::Log().back(), "glow.OnEnable");
    }
    // The world went with its spare copy: nothing of it woke, nothing of it ran a hook.
    EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "pack.Awake"), 1);
    EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "pack.OnDestroy"), 1);
}

TEST(ReservedCopies, ASceneLoadDropsTheSpareCopies) {
    auto source = std::make_shared<PackTemplate>();
    World world;
    world.ReserveCopies(source, 2);
    ASSERT_EQ(world.ReservedCopies(*source), 2u);
    world.LoadSceneNow("none");  // no source: the old scene goes all the same
    EXPECT_EQ(world.ReservedCopies(*source), 0u);
    EXPECT_NE(world.Instantiate(*source), nullptr);
    EXPECT_EQ(source->builds, 3);
}
