#pragma once
// Gathering hay: a worked batch vanishes and the baler throws out a hay pack, a physics body
// that moves to the resting-pack layer half a second of game time later.

#include <memory>

#include "farming/FarmingBatches.h"

class HayBatches : public FarmingBatches {
    TB_CLASS(HayBatches, FarmingBatches)

    static constexpr platform::Vector3 kHayArrowOffset{0.0f, 2.5f, 0.0f};
    static constexpr float kThrowForce = 20;  // along the pack's forward, one physics step
    static constexpr int kHayPackLayer = 16;  // a pack's layer once it has left the baler

    platform::Handle<platform::Transform> HayParent;  // where a pack is made (place, facing)
    std::shared_ptr<platform::Template> HayModel;     // the pack, carrying a Rigidbody

    void ShowArrows() override;
    void ResetBatches() override;
    // Runs OnComplete again at every call, whether or not the field completed.
    void CompleteBatches() override;
    void DoBatchWork(platform::SceneObject* batch) override;

protected:
    void ReserveCopies() override;

private:
    void ThrowHayPack();
    platform::Routine SetLayerTimed(platform::Handle<platform::SceneObject> hayPack);
};
