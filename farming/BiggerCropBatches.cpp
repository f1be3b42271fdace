/*
 * Shows growth by swapping the mesh in a batch's MeshFilter, each time after the base class has
 * done its part. ResetBatches gives the small mesh to the batches still listed, and
 * CompleteBatches gives them the grown one.
 */
#include "farming/BiggerCropBatches.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

void BiggerCropBatches::Reflect(platform::ClassBuilder<BiggerCropBatches>& b) {
    b.Field<&BiggerCropBatches::CropMesh>("CropMesh")
        .Field<&BiggerCropBatches::PlantMesh>("PlantMesh");
}
TB_REGISTER_CLASS(BiggerCropBatches)

namespace {

void SetShape(platform::SceneObject* batch, const std::shared_ptr<platform::Mesh>& mesh) {
    if (!batch) return;
    if (auto* filter = batch->GetComponent<platform::MeshFilter>()) filter->Mesh(mesh);
}

}  // namespace

void BiggerCropBatches::ShowArrows() {
    PlaceArrows(kCropArrowOffset);
}

void BiggerCropBatches::ResetBatches() {
    FarmingBatches::ResetBatches();
    for (const auto& batch : Batches) SetShape(batch.Get(), CropMesh);
}

void BiggerCropBatches::CompleteBatches() {
    FarmingBatches::CompleteBatches();
    for (const auto& batch : Batches) SetShape(batch.Get(), PlantMesh);
}

void BiggerCropBatches::DoBatchWork(platform::SceneObject* batch) {
    FarmingBatches::DoBatchWork(batch);
    // FarmBatch takes the batch off Batches before calling this, so a later ResetBatches doesn't
    // shrink it again.
    SetShape(batch, PlantMesh);
}
