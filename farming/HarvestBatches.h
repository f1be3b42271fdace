#pragma once
// Reaping: a worked batch's crop disappears (the batch object is switched off).

#include "farming/FarmingBatches.h"

class HarvestBatches : public FarmingBatches {
    TB_CLASS(HarvestBatches, FarmingBatches)

    static constexpr platform::Vector3 kCropArrowOffset{0.0f, 2.0f, 0.0f};

    void ShowArrows() override;
    void ResetBatches() override;
    // Shows every listed batch again, as the reset does; worked ones stay gone.
    void CompleteBatches() override;
    void DoBatchWork(platform::SceneObject* batch) override;
};
