#pragma once
// Sowing and growing: a batch's crop mesh renderer is hidden until the batch is worked.

#include "farming/FarmingBatches.h"

class CropsBatches : public FarmingBatches {
    TB_CLASS(CropsBatches, FarmingBatches)

    static constexpr platform::Vector3 kCropArrowOffset{0.0f, 2.0f, 0.0f};

    void ShowArrows() override;
    void ResetBatches() override;
    void CompleteBatches() override;
    void DoBatchWork(platform::SceneObject* batch) override;
};
