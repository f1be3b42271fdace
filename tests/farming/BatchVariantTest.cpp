// The five batch looks on the fixture farm: each variant's reset, worked and completed look
// over its three batches, where its arrows sit, and the hay pack a worked hay batch throws.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "farming/BiggerCropBatches.h"
#include "farming/CropsBatches.h"
#include "farming/HarvestBatches.h"
#include "farming/HayBatches.h"
#include "farming/LandBatches.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "tests/farming/BatchTestKit.h"

using namespace batchtest;

namespace {

using Looks = std::vector<std::string>;

// The looks are compared as strings: here the asset name of the shared material, such as
// "materials/Worked.json".
std::string GroundOf(const platform::SceneObject& batch) {
    return batch.GetComponent<platform::Renderer>()->SharedMaterial()->AssetName();
}
// Reads the renderer's own switch. A hidden crop is still an active object, unlike a harvested
// batch.
std::string CropShown(const platform::SceneObject& batch) {
    return batch.GetComponent<platform::MeshRenderer>()->IsEnabled() ? "shown" : "hidden";
}
std::string ShapeOf(const platform::SceneObject& batch) {
    return batch.GetComponent<platform::MeshFilter>()->Mesh()->AssetName();
}
// Looks at the batch's own active flag, whatever the state of its parents.
std::string Standing(const platform::SceneObject& batch) {
    return batch.ActiveSelf() ? "standing" : "gone";
}

// The thrown hay packs' bodies (the tractor has one too).
std::vector<platform::Rigidbody*> Packs(const Farm& farm) {
    // Collects every rigid body in the world, then keeps those whose object is named "Pack".
    std::vector<platform::Rigidbody*> bodies, packs;
    farm.world.FindObjectsOfType(bodies);
    for (auto* body : bodies)
        if (body->GameObject().Name() == "Pack") packs.push_back(body);
    return packs;
}

// One variant's expectations. The look function reduces a batch to a string, and each Looks list
// holds that string for batches 0, 1 and 2 in order.
struct VariantCase {
    const char* set;
    const char* batch;  // its batches' names, before the index
    std::function<std::string(const platform::SceneObject&)> look;
    Looks reset, firstWorked, completed;
    platform::Vector3 arrowOffset;
};

const char* const kUnworked = "materials/Unworked.json";
const char* const kWorked = "materials/Worked.json";
const char* const kWatered = "materials/Watered.json";
const char* const kCrop = "meshes/Crop.json";
const char* const kPlant = "meshes/Plant.json";

class BatchVariantTest : public ::testing::TestWithParam<VariantCase> {
protected:
    // Takes the present look of the three batches in index order, ready to compare with a list
    // from the case.
    Looks LooksNow() const {
        Looks looks;
        for (int i = 0; i < 3; ++i) looks.push_back(GetParam().look(*Batch(i)));
        return looks;
    }
    // Joins set, prefix and index into a path: "Land", "L" and 0 give "Land/L0".
    platform::SceneObject* Batch(int i) const {
        return farm.Find(std::string(GetParam().set) + "/" + GetParam().batch + std::to_string(i));
    }

    Farm farm;
};

}  // namespace

// Takes one field through start, one worked batch, completion and arrows, comparing all three
// batches at each stage so that a change to the wrong batch shows as well.
TEST_P(BatchVariantTest, ResetWorkedAndCompletedLooks) {
    const VariantCase& c = GetParam();
    auto* set = farm.Set<FarmingBatches>(c.set);
    set->StartFarming();
    EXPECT_EQ(LooksNow(), c.reset) << "reset";

    farm.Touch(Batch(0));
    // The steps taken by Park matter beyond moving the tool. In the land case those events change
    // the ground material, and the completion below has to find it changed.
    farm.Park();  // the per-batch events have run
    EXPECT_EQ(LooksNow(), c.firstWorked) << "first batch worked";

    // Called directly while batches 1 and 2 are still unworked. Land, crops and bigger crops give
    // those two their finished look, whereas harvest and hay leave them standing.
    set->CompleteBatches();
    EXPECT_EQ(LooksNow(), c.completed) << "completed";

    set->ShowArrows();
    // Only batch 0 was touched, so batch 2 is still in the set's list, and arrows go to listed
    // batches. Completing the set did not empty that list.
    platform::SceneObject* listed = Batch(2);
    platform::SceneObject* arrow = listed->FindChild("Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetTransform().LocalPosition(), c.arrowOffset);
    EXPECT_EQ(Batch(0)->FindChild("Arrow"), nullptr) << "worked: no arrow";
}

// Looks(3, x) is three copies of one look; a braced list gives each batch its own.
INSTANTIATE_TEST_SUITE_P(
    Variants, BatchVariantTest,
    ::testing::Values(
        // The set's per-batch events switch to the watered ground: batches worked later, and
        // the completion, use it; the batch worked before keeps the ground it got.
        VariantCase{"Land",
                    "L",
                    GroundOf,
                    Looks(3, kUnworked),
                    {kWorked, kUnworked, kUnworked},
                    {kWorked, kWatered, kWatered},
                    {-2.5f, 2.0f, 2.5f}},
        VariantCase{"Crops",
                    "C",
                    CropShown,
                    Looks(3, "hidden"),
                    {"shown", "hidden", "hidden"},
                    Looks(3, "shown"),
                    {0.0f, 2.0f, 0.0f}},
        VariantCase{"Bigger",
                    "B",
                    ShapeOf,
                    Looks(3, kCrop),
                    {kPlant, kCrop, kCrop},
                    Looks(3, kPlant),
                    {0.0f, 2.0f, 0.0f}},
        // The middle batch starts switched off; the reset stands it up.
        VariantCase{"Harvest",
                    "H",
                    Standing,
                    Looks(3, "standing"),
                    {"gone", "standing", "standing"},
                    {"gone", "standing", "standing"},
                    {0.0f, 2.0f, 0.0f}},
        VariantCase{"Hay",
                    "Y",
                    Standing,
                    Looks(3, "standing"),
                    {"gone", "standing", "standing"},
                    {"gone", "standing", "standing"},
                    {0.0f, 2.5f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.set); });

// Callback lists in scene data name their operations by string, so each name must be found through
// the class information. The second half calls two of them that way on a crops set and checks that
// the variant's behaviour runs.
TEST(BatchVariantsTest, CallbackListsReachEveryOperationByNameAndGetTheVariantsLook) {
    const std::pair<const platform::ClassInfo*, const char*> bindings[] = {
        {&platform::ClassInfoOf<FarmingHandler>(), "StartFarming"},
        {&platform::ClassInfoOf<FarmingHandler>(), "CheckBatch"},
        {&platform::ClassInfoOf<FarmingHandler>(), "UpdateFarmingBatches"},
        {&platform::ClassInfoOf<FarmingBatches>(), "StartFarming"},
        {&platform::ClassInfoOf<FarmingBatches>(), "CheckBatch"},
        {&platform::ClassInfoOf<FarmingBatches>(), "SetBatchParticle"},
        {&platform::ClassInfoOf<FarmingBatches>(), "RemoveBatchComponent"},
        {&platform::ClassInfoOf<FarmingBatches>(), "ShowArrows"},
        {&platform::ClassInfoOf<FarmingBatches>(), "ResetBatches"},
        {&platform::ClassInfoOf<FarmingBatches>(), "CompleteBatches"},
        {&platform::ClassInfoOf<FarmingBatches>(), "DoBatchWork"},
        {&platform::ClassInfoOf<LandBatches>(), "SetPreFarmMaterial"},
        {&platform::ClassInfoOf<LandBatches>(), "SetPostFarmMaterial"},
        {&platform::ClassInfoOf<HayBatches>(), "CompleteBatches"}};
    // FindMethods gathers the methods of that name, so one match is enough to pass.
    for (const auto& [cls, name] : bindings) {
        std::vector<const platform::MethodInfo*> methods;
        cls->FindMethods(name, methods);
        EXPECT_FALSE(methods.empty()) << cls->name << "." << name;
    }

    // Bound on the base, called on a variant: the variant's own look.
    Farm farm;
    auto* crops = farm.Set<CropsBatches>("Crops");
    crops->StartFarming();
    std::vector<const platform::MethodInfo*> work;
    // Searches from the object's actual class, although the operation is bound on the base.
    crops->Class().FindMethods("DoBatchWork", work);
    ASSERT_FALSE(work.empty());
    // The batch is passed as a handle to a plain object, the general form of a callback argument.
    // Only C0 may change.
    work[0]->invoke(*crops, platform::Handle<platform::Object>(farm.Find("Crops/C0")));
    EXPECT_EQ(CropShown(*farm.Find("Crops/C0")), "shown");
    EXPECT_EQ(CropShown(*farm.Find("Crops/C1")), "hidden");
    // Takes no argument and reaches the batches still hidden, so C1 is shown now.
    crops->Class().FindMethod("CompleteBatches")->invoke(*crops, {});
    EXPECT_EQ(CropShown(*farm.Find("Crops/C1")), "shown");
}

// A worked batch has left the list, and a reset goes over the list only, so with all three worked
// there is nothing for it to touch.
TEST(BatchVariantsTest, ResettingAFieldWhollyWorkedChangesNothing) {
    Farm farm;
    auto* land = farm.Set<LandBatches>("Land");
    land->StartFarming();
    for (int i = 0; i < 3; ++i) farm.Touch(farm.Find("Land/L" + std::to_string(i)));
    // Lets the events of the last touch run before the materials are changed by hand.
    farm.Park();
    land->SetPreFarmMaterial(land->PostFarmMaterial);  // would show if it touched anything
    land->ResetBatches();
    // L0 got its ground before the first batch's event switched the material, L2 after it. L0 is
    // the telling one: a reset that reached it would turn it from worked to watered ground.
    EXPECT_EQ(GroundOf(*farm.Find("Land/L0")), kWorked);
    EXPECT_EQ(GroundOf(*farm.Find("Land/L2")), kWatered);
}

constexpr int kSettledPackLayer = 16;  // a hay pack's layer once it has left the baler

// Throws three packs in turn and follows the layer change of each: in running time, through a
// pause, and with the field switched off. Packs pile up, so the later counts include the earlier
// ones.
TEST(BatchVariantsTest, AWorkedHayBatchThrowsAPackThatSettlesOnItsLayerHalfASecondLater) {
    Farm farm;
    farm.Set<HayBatches>("Hay")->StartFarming();
    // The pack is thrown during one of the frames Touch steps, so the clock is read before and
    // after it. The layer change is then expected within half a second of that span, plus one
    // frame.
    const double before = farm.GameTime();
    farm.Touch(farm.Find("Hay/Y0"));
    const double after = farm.GameTime();
    const platform::Vector3 baler = farm.Find("Tractor/Baler")->GetTransform().Position();

    std::vector<platform::Rigidbody*> packs = Packs(farm);
    ASSERT_EQ(packs.size(), 1u);
    platform::SceneObject& pack = packs[0]->GameObject();
    EXPECT_EQ(pack.Parent(), nullptr) << "set free of the baler";
    // Only the few frames of the touch have passed since the throw, so the pack must still be
    // close to the baler it came from.
    EXPECT_LT(platform::Vector3::Distance(pack.GetTransform().Position(), baler), 0.5f);
    EXPECT_LT(packs[0]->Velocity().z, -0.1f) << "thrown along the baler's forward (-Z)";
    EXPECT_NEAR(packs[0]->Velocity().x, 0.0f, 1e-3f);
    EXPECT_EQ(pack.Layer(), 0);

    // Steps singly to catch the change to within a frame, and gives up after 60 frames if it never
    // comes.
    for (int i = 0; i < 60 && pack.Layer() == 0; ++i) farm.Frames(1);
    const double settled = farm.GameTime();
    EXPECT_EQ(pack.Layer(), kSettledPackLayer);
    EXPECT_GE(settled, before + 0.5 - 1e-6);
    EXPECT_LE(settled, after + 0.5 + kFrame + 1e-6);

    // Paused, the second pack keeps its first layer until the game runs on.
    farm.Touch(farm.Find("Hay/Y1"));
    farm.world.SetTimeScale(0);
    // Two seconds of stepping is four times the delay, so a count in real time would have settled
    // the second pack by now.
    farm.Seconds(2);
    packs = Packs(farm);
    ASSERT_EQ(packs.size(), 2u) << "one pack per worked batch; nothing removes them";
    int settledPacks = 0;
    // Adds 1 for each pack on the settled layer. Only the pack from Y0 had its half second of game
    // time.
    for (auto* body : packs) settledPacks += body->GameObject().Layer() == kSettledPackLayer;
    EXPECT_EQ(settledPacks, 1);
    farm.world.SetTimeScale(1);
    // With game time running again, 0.6 s covers whatever is left of the half second.
    farm.Seconds(0.6);
    for (auto* body : packs) EXPECT_EQ(body->GameObject().Layer(), kSettledPackLayer);

    // The field switched off within the half second: that pack keeps its first layer.
    farm.Touch(farm.Find("Hay/Y2"));
    farm.Find("Hay")->SetActive(false);
    farm.Seconds(1);
    packs = Packs(farm);
    ASSERT_EQ(packs.size(), 3u);
    settledPacks = 0;
    for (auto* body : packs) settledPacks += body->GameObject().Layer() == kSettledPackLayer;
    // The packs from Y0 and Y1 had settled before the field was switched off. The third one's
    // layer change was still waiting on the field and does not come.
    EXPECT_EQ(settledPacks, 2);
}

// Calls the hay set's completion directly, not through the farming handler. Nothing holds back a
// repeat on this path, so two calls give two runs of the callbacks.
TEST(BatchVariantsTest, CompletingAHayFieldRunsItsCompletionAtEveryCall) {
    RunLog log;
    Farm farm;
    auto* hay = farm.Set<HayBatches>("Hay");
    // Replaces the whole list, so callbacks the fixture may have put there do not run.
    hay->OnComplete = {Logged(log, "hay done")};
    hay->CompleteBatches();
    hay->CompleteBatches();
    farm.Frames(2);
    EXPECT_EQ(log.Count("hay done"), 2u);
    // CompleteBatches runs the callbacks without setting this mark, so a caller cannot tell from
    // it that the method has run.
    EXPECT_FALSE(hay->isCompleted) << "the field's own completion is another matter";
}
