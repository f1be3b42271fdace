#pragma once
// Growing crops: a worked batch's small crop mesh is replaced by the grown plant's.

#include <memory>

#include "farming/FarmingBatches.h"

namespace platform {
class Mesh;
}

class BiggerCropBatches : public FarmingBatches {
    TB_CLASS(BiggerCropBatches, FarmingBatches)

    static constexpr platform::Vector3 kCropArrowOffset{0.0f, 2.0f, 0.0f};

    std::shared_ptr<platform::Mesh> CropMesh;   // the small crop, before working
    std::shared_ptr<platform::Mesh> PlantMesh;  // the grown plant, after working

    void ShowArrows() override;
    void ResetBatches() override;
    void CompleteBatches() override;
    void DoBatchWork(platform::SceneObject* batch) override;
};
