#pragma once
// Ground batches (ploughing, watering): a worked batch's renderer swaps from the unworked to
// the worked ground material.

#include <memory>

#include "farming/FarmingBatches.h"

namespace platform {
class Material;
}

class LandBatches : public FarmingBatches {
    TB_CLASS(LandBatches, FarmingBatches)

    std::shared_ptr<platform::Material> PreFarmMaterial;   // the unworked ground
    std::shared_ptr<platform::Material> PostFarmMaterial;  // the worked ground

    // Take effect at the next reset, worked batch or completion, not at once.
    void SetPreFarmMaterial(std::shared_ptr<platform::Material> material);
    void SetPostFarmMaterial(std::shared_ptr<platform::Material> material);

    void ResetBatches() override;
    void CompleteBatches() override;
    void DoBatchWork(platform::SceneObject* batch) override;
};
