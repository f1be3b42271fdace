#pragma once
// A field cut into batches for one mission: the tool works each batch once, the first time it
// touches it. Working a batch drops a one-shot effect on it, plays the batch cue, takes it off
// the list, gives it its worked look and runs the per-batch events; the working effect keeps
// playing while the tool touches batches and stops 3 s of game time after the last touch.
// The variants (LandBatches, CropsBatches, ...) change only how batches look.

#include <memory>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace platform {
class ParticleSystem;
class Template;
}  // namespace platform

class FarmingBatches : public platform::Component {
    TB_CLASS(FarmingBatches, platform::Component)

    // Where the guide arrow sits over a batch, in the batch's space.
    static constexpr platform::Vector3 kArrowOffset{-2.5f, 2.0f, 2.5f};
    // Where the one-shot effect lands on a worked batch, in the batch's space.
    static constexpr platform::Vector3 kFarmEffectOffset{-2.5f, 0.0f, 2.5f};

    std::vector<platform::Handle<platform::SceneObject>> Batches;  // still to be worked
    platform::Handle<platform::ParticleSystem> BatchParticle;      // the working effect
    std::shared_ptr<platform::Template> FarmEffect;                // dropped on each worked batch
    float SemiCompletePercentage = 75;            // progress (percent) at which the arrows appear
    std::vector<GameplayEvent> OnBatchTriggered;  // after each worked batch
    std::vector<GameplayEvent> OnComplete;        // once, when the last batch is worked
    bool isCompleted = false;                     // OnComplete has been started; never cleared
    platform::RoutineHandle routine;              // the pending stop of the working effect

    // Hands this set to the farming controller (for callback lists).
    virtual void StartFarming();
    // A touched batch: worked when still listed; either way the working effect stays alive.
    void CheckBatch(platform::SceneObject* batch);
    // The working effect of the current tool. A different effect still playing is stopped.
    void SetBatchParticle(platform::ParticleSystem* particle);
    // Destroys the index-th batch set component (variants included) on this object.
    void RemoveBatchComponent(int index);

    // Arrows over the listed batches, at kArrowOffset unless a variant says otherwise.
    virtual void ShowArrows();
    // Every listed batch in its unworked look (nothing in the base set).
    virtual void ResetBatches();
    // Every listed batch in its worked look without working it (nothing in the base set).
    virtual void CompleteBatches();
    // The last step of working a batch: the base runs OnBatchTriggered.
    virtual void DoBatchWork(platform::SceneObject* batch);

    // Builds ahead the copies working the listed batches will make.
    void Awake() override;
    // A pending stop of the working effect dies with the set: the effect stops now instead.
    void OnDisable() override;

protected:
    // The copies of `source` one worked batch makes, built ahead for every listed batch, so
    // working the field makes none in play (more than that still works: they are built then).
    void ReserveCopiesPerBatch(const std::shared_ptr<platform::Template>& source, size_t copies);
    virtual void ReserveCopies();
    // A copy of the controller's arrow over each listed batch, at `localOffset`.
    void PlaceArrows(platform::Vector3 localOffset);

private:
    void FarmBatch(platform::SceneObject* batch);
    platform::Routine StopParticle();
};
