#pragma once
// The farming controller of the gameplay scene: knows which batch set is being worked, drives
// the HUD progress fill, puts guide arrows over the last batches once the set is mostly done,
// and starts the set's completion events when its last batch goes.

#include <memory>

#include "platform/core/Component.h"

namespace platform {
class Template;
}

class FarmingBatches;

class FarmingHandler : public platform::Component {
    TB_CLASS(FarmingHandler, platform::Component)

    static platform::Handle<FarmingHandler> Instance;

    std::shared_ptr<platform::Template> ArrowBounce;  // the guide arrow, tagged "Arrow"
    platform::Handle<FarmingBatches> batchesDetail;   // the set in progress; none at first
    int totalCount = 0;                               // batches in the set when it started
    bool arrowsShown = false;                         // once per scene, whatever the sets

    void Awake() override;

    // Makes `batchesDetail` the current set: resets its look, counts it, empties the fill.
    void StartFarming(FarmingBatches* batchesDetail);
    // A batch the tool touched, for the current set; ignored while no set has started.
    void CheckBatch(platform::SceneObject* batch);
    // Progress of the current set: tweens the fill over 1 s, shows the arrows at the set's
    // threshold, runs its completion events once when no batch is left. A set started with
    // no batches counts as done and shows no arrows.
    void UpdateFarmingBatches();

    // The current set's progress, 0 to 1 (0 while no set has started).
    float Progress() const;
};
