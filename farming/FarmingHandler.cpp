/*
 * Measures the current set's progress as the share of its batches that have left the list since
 * the start. StartFarming has to come first, since it stores the set and the count that the other
 * calls rely on. After that CheckBatch passes touches on to the set, and each UpdateFarmingBatches
 * reads the list afresh to move the fill and choose between completion and arrows.
 */
#include "farming/FarmingHandler.h"

#include "farming/FarmingBatches.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageTweens.h"

platform::Handle<FarmingHandler> FarmingHandler::Instance;

void FarmingHandler::Reflect(platform::ClassBuilder<FarmingHandler>& b) {
    b.Field<&FarmingHandler::ArrowBounce>("ArrowBounce")
        .Field<&FarmingHandler::batchesDetail>("batchesDetail")
        .Field<&FarmingHandler::totalCount>("totalCount")
        .Field<&FarmingHandler::arrowsShown>("arrowsShown")
        .Method<&FarmingHandler::StartFarming>("StartFarming")
        .Method<&FarmingHandler::CheckBatch>("CheckBatch")
        .Method<&FarmingHandler::UpdateFarmingBatches>("UpdateFarmingBatches");
}
TB_REGISTER_CLASS(FarmingHandler)

namespace {

constexpr float kFillSeconds = 1.0f;

platform::Image* FarmingFill() {
    UIHandler* hud = UIHandler::Instance.Get();
    return hud ? hud->FarmingFill.Get() : nullptr;
}

}  // namespace

void FarmingHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void FarmingHandler::StartFarming(FarmingBatches* set) {
    if (!set) return;
    batchesDetail = set;
    set->ResetBatches();
    // Counted before any work, as this is the divisor in Progress. Restarting a set with 4 of 10
    // batches left counts 4, so progress begins at 0 again.
    totalCount = static_cast<int>(set->Batches.size());
    if (platform::Image* fill = FarmingFill()) fill->FillAmount(0);
    UpdateFarmingBatches();
}

void FarmingHandler::CheckBatch(platform::SceneObject* batch) {
    if (FarmingBatches* set = batchesDetail.Get()) set->CheckBatch(batch);
}

float FarmingHandler::Progress() const {
    const FarmingBatches* set = batchesDetail.Get();
    if (!set) return 0;
    // A set started empty has nothing left to do.
    if (totalCount <= 0) return 1;
    // With 8 counted and 2 left this is 1 - 2/8 = 0.75, which just meets the default threshold of
    // 75. An empty list gives exactly 1, so the equality test in UpdateFarmingBatches is reliable.
    return 1.0f - static_cast<float>(set->Batches.size()) / static_cast<float>(totalCount);
}

void FarmingHandler::UpdateFarmingBatches() {
    FarmingBatches* set = batchesDetail.Get();
    if (!set) return;
    const float progress = Progress();
    if (platform::Image* fill = FarmingFill()) platform::TweenFill(*fill, progress, kFillSeconds);

    if (progress == 1.0f && !set->isCompleted) {
        // Set before the events start, so an event that leads back here cannot start them again.
        set->isCompleted = true;
        if (GameManager* manager = GameManager::Instance.Get())
            manager->InvokeEvents(set->OnComplete);
        return;
    }
    // A set counted empty has no batch to point at: it must not use up the scene's one showing
    // of the arrows, which a later field still needs.
    if (totalCount <= 0) return;
    if (progress * 100 >= set->SemiCompletePercentage && !arrowsShown) {
        arrowsShown = true;
        set->ShowArrows();
    }
}
