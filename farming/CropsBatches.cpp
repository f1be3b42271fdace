/*
 * Toggles only the renderer, so a hidden batch remains an active object. The base class runs first
 * in each override, then the crop's visibility follows.
 */
#include "farming/CropsBatches.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

void CropsBatches::Reflect(platform::ClassBuilder<CropsBatches>&) {}
TB_REGISTER_CLASS(CropsBatches)

namespace {

void ShowCrop(platform::SceneObject* batch, bool shown) {
    if (!batch) return;
    if (auto* renderer = batch->GetComponent<platform::MeshRenderer>()) renderer->SetEnabled(shown);
}

}  // namespace

void CropsBatches::ShowArrows() {
    PlaceArrows(kCropArrowOffset);
}

void CropsBatches::ResetBatches() {
    FarmingBatches::ResetBatches();
    // Reaches only batches still listed: FarmBatch removes a worked one before DoBatchWork shows
    // its crop, so that crop stays visible.
    for (const auto& batch : Batches) ShowCrop(batch.Get(), false);
}

void CropsBatches::CompleteBatches() {
    FarmingBatches::CompleteBatches();
    for (const auto& batch : Batches) ShowCrop(batch.Get(), true);
}

void CropsBatches::DoBatchWork(platform::SceneObject* batch) {
    FarmingBatches::DoBatchWork(batch);
    ShowCrop(batch, true);
}
