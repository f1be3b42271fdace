/*
 * Shows the state of the land by swapping the ground material on each batch's renderer: one for
 * unworked batches, the other for worked ones. The setters only store a material, so batches
 * already painted keep theirs until they are next reset, completed or worked.
 */
#include "farming/LandBatches.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

void LandBatches::Reflect(platform::ClassBuilder<LandBatches>& b) {
    b.Field<&LandBatches::PreFarmMaterial>("PreFarmMaterial")
        .Field<&LandBatches::PostFarmMaterial>("PostFarmMaterial")
        .Method<&LandBatches::SetPreFarmMaterial>("SetPreFarmMaterial")
        .Method<&LandBatches::SetPostFarmMaterial>("SetPostFarmMaterial");
}
TB_REGISTER_CLASS(LandBatches)

namespace {

void SetGround(platform::SceneObject* batch, const std::shared_ptr<platform::Material>& ground) {
    if (!batch) return;
    // A batch without a renderer is passed over, so it can still be worked but does not change its
    // look.
    if (auto* renderer = batch->GetComponent<platform::Renderer>())
        renderer->SharedMaterial(ground);
}

}  // namespace

void LandBatches::SetPreFarmMaterial(std::shared_ptr<platform::Material> material) {
    PreFarmMaterial = std::move(material);
}

void LandBatches::SetPostFarmMaterial(std::shared_ptr<platform::Material> material) {
    PostFarmMaterial = std::move(material);
}

void LandBatches::ResetBatches() {
    FarmingBatches::ResetBatches();
    for (const auto& batch : Batches) SetGround(batch.Get(), PreFarmMaterial);
}

void LandBatches::CompleteBatches() {
    FarmingBatches::CompleteBatches();
    // Reaches only batches still listed; those worked earlier were painted by DoBatchWork.
    for (const auto& batch : Batches) SetGround(batch.Get(), PostFarmMaterial);
}

void LandBatches::DoBatchWork(platform::SceneObject* batch) {
    FarmingBatches::DoBatchWork(batch);
    SetGround(batch, PostFarmMaterial);
}
