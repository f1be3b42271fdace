/*
 * Shows a batch set's crops by switching the batch objects themselves on, and hides each one as it
 * is worked.
 */
#include "farming/HarvestBatches.h"

#include "platform/core/SceneObject.h"

void HarvestBatches::Reflect(platform::ClassBuilder<HarvestBatches>&) {}
TB_REGISTER_CLASS(HarvestBatches)

namespace {

void ShowListed(const std::vector<platform::Handle<platform::SceneObject>>& batches) {
    for (const auto& entry : batches)
        if (platform::SceneObject* batch = entry.Get()) batch->SetActive(true);
}

}  // namespace

void HarvestBatches::ShowArrows() {
    PlaceArrows(kCropArrowOffset);
}

void HarvestBatches::ResetBatches() {
    FarmingBatches::ResetBatches();
    ShowListed(Batches);
}

void HarvestBatches::CompleteBatches() {
    ShowListed(Batches);
}

void HarvestBatches::DoBatchWork(platform::SceneObject* batch) {
    FarmingBatches::DoBatchWork(batch);
    // Comes after the base step, so the OnBatchTriggered events are started while the batch is
    // still active.
    if (batch) batch->SetActive(false);
}
