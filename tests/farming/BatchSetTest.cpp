// The batch machinery on a fixture farm, with the tractor's tool trigger touching batch
// colliders: each batch is worked once, the working effect outlives the last touch by 3 s of
// game time, the arrows come at the threshold, completion runs once, and the lists and
// collaborators a scene may leave out are skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farming/BatchTriggerHandler.h"
#include "farming/HayBatches.h"
#include "farming/LandBatches.h"
#include "gameplay/GameManager.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "tests/farming/BatchTestKit.h"

using namespace batchtest;

namespace {

// Children of `batch` carrying the guide arrow's tag.
std::vector<platform::SceneObject*> ArrowsOn(const platform::SceneObject& batch) {
    std::vector<platform::SceneObject*> arrows;
    for (size_t i = 0; i < batch.ChildCount(); ++i)
        if (batch.Child(i)->CompareTag("Arrow")) arrows.push_back(batch.Child(i));
    return arrows;
}

// Counts direct children by name and does not look at whether they are switched on, so an effect
// that has already gone out still counts.
int EffectsOn(const platform::SceneObject& batch) {
    int effects = 0;
    for (size_t i = 0; i < batch.ChildCount(); ++i)
        if (batch.Child(i)->Name() == "Effect") ++effects;
    return effects;
}

// Compares identity, not name: true while the set still holds this very object in its list of
// batches left to work.
bool Listed(const FarmingBatches& set, const platform::SceneObject* batch) {
    for (const auto& entry : set.Batches)
        if (entry.Get() == batch) return true;
    return false;
}

class BatchSetTest : public ::testing::Test {
protected:
    // The logging callbacks go on before StartFarming, because a set with no batches completes as
    // soon as it starts and its completion would otherwise go unlogged. They are added after
    // whatever callbacks the scene already gives the set.
    FarmingBatches& Start(const char* name) {
        FarmingBatches* set = farm.Set<FarmingBatches>(name);
        set->OnBatchTriggered.push_back(Logged(log, std::string(name) + " batch"));
        set->OnComplete.push_back(Logged(log, std::string(name) + " done"));
        set->StartFarming();
        return *set;
    }
    platform::ParticleSystem& Dust() const {
        return *farm.Find("Tractor/Dust")->GetComponent<platform::ParticleSystem>();
    }
    platform::ParticleSystem& Spray() const {
        return *farm.Find("Tractor/Dust/Spray")->GetComponent<platform::ParticleSystem>();
    }

    RunLog log;  // outlives the farm, whose teardown may still run hooks
    Farm farm;
};

// One tag list for the tool's trigger and the outcome it should have on a batch tagged "Batch".
struct TagCase {
    const char* name;
    std::vector<std::string> compareTags;
    int worked;  // times the touched batch is worked
};

class BatchTagTest : public BatchSetTest, public ::testing::WithParamInterface<TagCase> {};

}  // namespace

// Takes the tool over the same batch three times for each tag list and checks the four traces of
// work: the callback, the dropped effect, the sound cue and the batch leaving the list.
TEST_P(BatchTagTest, ABatchIsWorkedOnceHoweverOftenItIsTouched) {
    SoundHandler* sound = farm.AddSoundPlayer();
    farm.Find("Tractor/Tool")->GetComponent<BatchTriggerHandler>()->CompareTags =
        GetParam().compareTags;
    FarmingBatches& set = Start("Plain");
    platform::SceneObject* p0 = farm.Find("Plain/P0");
    // Parking between touches makes the tool leave the collider, so each pass enters it afresh
    // instead of resting on it.
    for (int pass = 0; pass < 3; ++pass) {
        farm.Touch(p0);
        farm.Park();
    }
    // The one number drives all the checks. With 1, the batch is off the list and 3 of the 4
    // remain; with 0, it is still listed and all 4 remain.
    const int worked = GetParam().worked;
    EXPECT_EQ(log.Count("Plain batch"), static_cast<size_t>(worked));
    EXPECT_EQ(EffectsOn(*p0), worked);
    EXPECT_EQ(gameplaytest::Plays(*sound->ClipSource, "batch"), worked);
    EXPECT_EQ(Listed(set, p0), worked == 0);
    EXPECT_EQ(set.Batches.size(), static_cast<size_t>(4 - worked));
}

// TagTwice would show a batch worked once per matching entry, and SecondTag would show a search
// that gives up at the first entry that does not match.
INSTANTIATE_TEST_SUITE_P(Tags, BatchTagTest,
                         ::testing::Values(TagCase{"OneTag", {"Batch"}, 1},
                                           TagCase{"TagTwice", {"Batch", "Batch"}, 1},
                                           TagCase{"SecondTag", {"Crate", "Batch"}, 1},
                                           TagCase{"OtherTag", {"Crate"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stops game time right after the touch, so only a count in real time can still switch the effect
// off.
TEST_F(BatchSetTest, TheWorkedEffectDropsOnTheBatchAndGoesOutTwoSecondsLaterEvenWhilePaused) {
    Start("Plain");
    platform::SceneObject* p1 = farm.Find("Plain/P1");
    farm.Touch(p1);
    platform::SceneObject* effect = p1->FindChild("Effect");
    ASSERT_NE(effect, nullptr);
    // The same x and z at which Touch places the tool, the middle of the plot, but at ground
    // height.
    EXPECT_EQ(effect->GetTransform().LocalPosition(), (platform::Vector3{-2.5f, 0.0f, 2.5f}));
    farm.world.SetTimeScale(0);
    // 1.9 s is just short of the two seconds and the further 0.2 s takes it to 2.1 s, just past
    // them.
    farm.Seconds(1.9);
    EXPECT_TRUE(effect->ActiveSelf());
    farm.Seconds(0.2);
    EXPECT_FALSE(effect->ActiveSelf()) << "counted in real time";
    EXPECT_EQ(p1->FindChild("Effect"), effect) << "it stays under the batch";
}

// Checks three things about the count: a second touch restarts it, a pause holds it, and it ends 3
// s after that second touch.
TEST_F(BatchSetTest, TheWorkingEffectStopsThreeSecondsOfGameTimeAfterTheLastTouch) {
    Start("Plain");
    platform::SceneObject* p0 = farm.Find("Plain/P0");
    farm.Touch(p0);
    EXPECT_TRUE(Dust().IsPlaying());
    EXPECT_TRUE(Spray().IsPlaying());
    farm.Park();
    // Uses up 2 of the 3 seconds. Without a restart the effect would stop about 1 s later, well
    // before the window checked at the end.
    farm.Seconds(2);

    // A touch of a batch already worked restarts the count.
    const double before = farm.GameTime();
    farm.Touch(p0);
    const double after = farm.GameTime();
    farm.world.SetTimeScale(0);
    // Five seconds of stepping is longer than the whole count, so a count in real time would have
    // ended here.
    farm.Seconds(5);
    EXPECT_TRUE(Dust().IsPlaying()) << "the count is game time";
    farm.world.SetTimeScale(1);
    farm.Park();
    // Goes one frame at a time so that the stop time is known to within a frame; the cap ends the
    // loop if the effect never stops.
    for (int i = 0; i < 400 && Dust().IsPlaying(); ++i) farm.Frames(1);
    const double stopped = farm.GameTime();
    EXPECT_GE(stopped, before + 3.0 - 1e-6);
    EXPECT_LE(stopped, after + 3.0 + kFrame + 1e-6);
    EXPECT_FALSE(Spray().IsPlaying()) << "its child stops with it";
}

// Follows a field of four from start to completion. Each batch adds a quarter to the fill, and the
// arrow comes when one batch is left.
TEST_F(BatchSetTest, ArrowsComeOverTheLastBatchOfFourAfterTheThirdAndGoWhenItIsWorked) {
    FarmingBatches& set = Start("Plain");
    EXPECT_EQ(farm.Fill().FillAmount(), 0.0f) << "emptied at once at the start";
    const char* batches[] = {"Plain/P0", "Plain/P1", "Plain/P2", "Plain/P3"};
    farm.Touch(farm.Find(batches[0]));
    // Half of the 1 s climb towards 0.25. An even climb would stand near 0.125, and the bounds on
    // both sides leave room for another curve while ruling out a jump or a standstill.
    farm.Seconds(0.5);
    EXPECT_GT(farm.Fill().FillAmount(), 0.05f) << "on its way to a quarter over 1 s";
    EXPECT_LT(farm.Fill().FillAmount(), 0.2f);
    farm.Touch(farm.Find(batches[1]));
    // Long enough for the 1 s climb to end, so the fill rests on exactly 2 of 4 batches, 0.5.
    farm.Seconds(1.1);
    EXPECT_FLOAT_EQ(farm.Fill().FillAmount(), 0.5f);
    EXPECT_FALSE(farm.Farming().arrowsShown);

    farm.Touch(farm.Find(batches[2]));
    EXPECT_TRUE(farm.Farming().arrowsShown);
    platform::SceneObject* p3 = farm.Find("Plain/P3");
    const auto arrows = ArrowsOn(*p3);
    ASSERT_EQ(arrows.size(), 1u) << "one arrow, over the batch still to work";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ArrowsOn(*farm.Find(batches[i])).empty());
    EXPECT_EQ(arrows[0]->GetTransform().LocalPosition(), (platform::Vector3{-2.5f, 2.0f, 2.5f}));
    EXPECT_EQ(arrows[0]->GetTransform().Rotation(), platform::Quaternion::Identity());
    EXPECT_EQ(log.Count("Plain done"), 0u);

    farm.Touch(p3);  // its first child is its crop, not the arrow
    // The arrow is switched off, not looked up again, so the pointer taken before the touch still
    // serves.
    EXPECT_FALSE(arrows[0]->ActiveSelf());
    farm.Seconds(1.1);
    EXPECT_EQ(farm.Fill().FillAmount(), 1.0f);
    EXPECT_EQ(log.Count("Plain batch"), 4u);
    EXPECT_EQ(log.Count("Plain done"), 1u);
    EXPECT_TRUE(set.isCompleted);
}

// The count goes from one to none with the only touch, so there is no moment at which a worked
// batch leaves others to point at.
TEST_F(BatchSetTest, ASetOfOneGoesStraightToCompletionWithoutArrows) {
    Start("Single");
    farm.Touch(farm.Find("Single/S0"));
    farm.Frames(2);
    EXPECT_EQ(log.Count("Single done"), 1u);
    EXPECT_FALSE(farm.Farming().arrowsShown);
    EXPECT_TRUE(ArrowsOn(*farm.Find("Single/S0")).empty());
}

// Reaches the end by three more ways after the first completion: two direct updates and a new
// start. The set's own completed mark has to hold through all of them.
TEST_F(BatchSetTest, CompletionRunsOnceHoweverOftenItIsReached) {
    FarmingBatches& set = Start("Single");
    farm.Touch(farm.Find("Single/S0"));
    farm.Farming().UpdateFarmingBatches();
    farm.Farming().UpdateFarmingBatches();
    set.StartFarming();  // started again: recounted, still marked done
    farm.Frames(3);
    EXPECT_EQ(log.Count("Single done"), 1u);
    EXPECT_TRUE(set.isCompleted);
    // A new start counts the batches still listed, and the only one was worked, so the total is
    // now 0.
    EXPECT_EQ(farm.Farming().totalCount, 0);
}

// With a total of 0 there is no share of worked batches to show, and the fill is expected to go to
// full all the same.
TEST_F(BatchSetTest, ASetStartedWithNoBatchesCompletesAtOnce) {
    Start("Empty");
    farm.Frames(2);
    EXPECT_EQ(log.Count("Empty done"), 1u);
    farm.Seconds(1.1);
    EXPECT_EQ(farm.Fill().FillAmount(), 1.0f);
    EXPECT_FALSE(farm.Farming().arrowsShown);
}

// The arrows-shown mark belongs to the farming handler and is shared by the sets that follow one
// another. If a set counted as empty raised it, the next field would find it raised already and
// get no arrows.
TEST_F(BatchSetTest, ASetCountedEmptyLeavesTheArrowsToALaterField) {
    Start("Empty");                         // done at once
    farm.Farming().UpdateFarmingBatches();  // and reached again
    FarmingBatches& single = Start("Single");
    farm.Touch(farm.Find("Single/S0"));
    single.StartFarming();  // started again with every batch worked
    farm.Farming().UpdateFarmingBatches();
    EXPECT_FALSE(farm.Farming().arrowsShown);

    Start("Plain");
    for (const char* batch : {"Plain/P0", "Plain/P1", "Plain/P2"}) farm.Touch(farm.Find(batch));
    EXPECT_TRUE(farm.Farming().arrowsShown);
    EXPECT_EQ(ArrowsOn(*farm.Find("Plain/P3")).size(), 1u);
}

// The handler works with one current set, held in batchesDetail. A batch leaves its list only if
// that set is the current one when it is touched.
TEST_F(BatchSetTest, TouchesGoToTheCurrentSetOnly) {
    platform::SceneObject* l0 = farm.Find("Land/L0");
    farm.Touch(l0);  // before any set: ignored
    farm.Park();
    EXPECT_FALSE(Dust().IsPlaying());

    FarmingBatches& plain = Start("Plain");
    farm.Touch(l0);  // another set's batch: not worked, but the effect runs
    EXPECT_EQ(farm.Set<LandBatches>("Land")->Batches.size(), 3u);
    EXPECT_EQ(EffectsOn(*l0), 0);
    EXPECT_TRUE(Dust().IsPlaying());

    Start("Single");  // replaces the current set
    farm.Touch(farm.Find("Plain/P0"));
    EXPECT_EQ(plain.Batches.size(), 4u);
    EXPECT_EQ(farm.Farming().batchesDetail.Get(), farm.Set<FarmingBatches>("Single"));
}

// Without the flow controller the batch still leaves the list and the set is still marked
// completed, but neither of the logged callback lists runs.
TEST_F(BatchSetTest, WithoutFlowControllerOrSoundPlayerTheFieldIsStillWorkedAndCompleted) {
    FarmingBatches& set = Start("Single");
    farm.world.Destroy(&GameManager::Instance->GameObject());
    // One frame for the destroyed object to be gone before the touch.
    farm.Frames(1);
    farm.Touch(farm.Find("Single/S0"));
    farm.Frames(2);
    EXPECT_TRUE(set.Batches.empty());
    EXPECT_TRUE(set.isCompleted);
    EXPECT_EQ(log.Count("Single batch"), 0u);
    EXPECT_EQ(log.Count("Single done"), 0u);
}

// Swaps the effect while the old one plays. The old one must stop within the call, with no frame
// stepped, and the next touch must start the new one.
TEST_F(BatchSetTest, AnotherToolsEffectTakesOverAndTheOldOneStops) {
    FarmingBatches& set = Start("Plain");
    farm.Touch(farm.Find("Plain/P0"));
    ASSERT_TRUE(Dust().IsPlaying());
    set.SetBatchParticle(&Spray());
    EXPECT_FALSE(Dust().IsPlaying());
    farm.Touch(farm.Find("Plain/P1"));
    EXPECT_TRUE(Spray().IsPlaying());
    farm.Park();
    // The 3 s count applies to the new effect too, and this goes just past it.
    farm.Seconds(3.1);
    EXPECT_FALSE(Spray().IsPlaying());
}

// The set may vanish while the effect is still counting down, and the effect must not be left
// playing. Each half waits 4 s, past the 3 s the effect would have run.
TEST_F(BatchSetTest, ASetSwitchedOffOrRemovedBeforeTheEffectStopsStopsItThen) {
    FarmingBatches& set = Start("Plain");
    farm.Touch(farm.Find("Plain/P0"));
    farm.Park();
    farm.Find("Plain")->SetActive(false);
    farm.Seconds(4);
    EXPECT_FALSE(Dust().IsPlaying()) << "switched off";

    farm.Find("Plain")->SetActive(true);
    // P0 has been worked, so the second half takes a fresh batch to start the effect again.
    farm.Touch(farm.Find("Plain/P1"));
    ASSERT_TRUE(Dust().IsPlaying());
    farm.Park();
    set.RemoveBatchComponent(0);
    farm.Seconds(4);
    EXPECT_FALSE(Dust().IsPlaying()) << "removed";
}

// The index runs over the batch sets alone, in the order they were added: land 0, hay 1, plain 2,
// with the particle system between them not counted. Index 1 therefore removes the hay set, and
// index 7 is past the end and does nothing.
TEST_F(BatchSetTest, RemovingASetComponentCountsOnlyTheSetsOnItsObject) {
    platform::SceneObject* sets;
    {
        platform::World::BuildScope scope(farm.world);
        sets = farm.world.CreateObject("Sets");
        sets->AddComponent<LandBatches>();
        sets->AddComponent<platform::ParticleSystem>();
        sets->AddComponent<HayBatches>();
        sets->AddComponent<FarmingBatches>();
    }
    sets->GetComponent<FarmingBatches>()->RemoveBatchComponent(1);
    sets->GetComponent<FarmingBatches>()->RemoveBatchComponent(7);
    farm.Frames(1);
    EXPECT_NE(sets->GetComponent<LandBatches>(), nullptr);
    EXPECT_EQ(sets->GetComponent<HayBatches>(), nullptr);
    EXPECT_NE(sets->GetComponent<platform::ParticleSystem>(), nullptr);
    std::vector<FarmingBatches*> left;
    // Asking for the base type also collects the variants, so the land set and the plain one make
    // 2.
    sets->GetComponents(left);
    EXPECT_EQ(left.size(), 2u);
}

// Reads how many copies of each template the world holds ready, works the whole field, and expects
// the reserve to shrink by exactly what was used: four effects and one arrow.
TEST_F(BatchSetTest, WorkingAFieldTakesTheEffectsAndTheArrowReadiedWhenTheSetWoke) {
    FarmingBatches& set = Start("Plain");
    ASSERT_TRUE(set.FarmEffect);
    ASSERT_TRUE(farm.Farming().ArrowBounce);
    const platform::Template& effect = *set.FarmEffect;
    const platform::Template& arrow = *farm.Farming().ArrowBounce;
    const size_t effectsReady = farm.world.ReservedCopies(effect);
    const size_t arrowsReady = farm.world.ReservedCopies(arrow);
    EXPECT_GE(effectsReady, 4u) << "one for each of the four batches";
    EXPECT_GE(arrowsReady, 1u) << "for the batch left when the arrows come";
    for (const char* batch : {"Plain/P0", "Plain/P1", "Plain/P2", "Plain/P3"}) {
        farm.Touch(farm.Find(batch));
        EXPECT_EQ(EffectsOn(*farm.Find(batch)), 1) << batch;
    }
    // An exact difference shows that each copy came out of the reserve and that none was added
    // back meanwhile.
    EXPECT_EQ(farm.world.ReservedCopies(effect), effectsReady - 4);
    EXPECT_EQ(farm.world.ReservedCopies(arrow), arrowsReady - 1);
}
