/*
 * Adds a thrown pack to the work on each batch: the batch is hidden, the base step runs the
 * events, then a pack is made at HayParent, pushed and let go. A short routine per pack changes
 * its layer afterwards.
 */
#include "farming/HayBatches.h"

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

void HayBatches::Reflect(platform::ClassBuilder<HayBatches>& b) {
    b.Field<&HayBatches::HayParent>("HayParent").Field<&HayBatches::HayModel>("HayModel");
}
TB_REGISTER_CLASS(HayBatches)

void HayBatches::ShowArrows() {
    PlaceArrows(kHayArrowOffset);
}

void HayBatches::ResetBatches() {
    FarmingBatches::ResetBatches();
}

void HayBatches::CompleteBatches() {
    FarmingBatches::CompleteBatches();
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(OnComplete);
}

void HayBatches::ReserveCopies() {
    FarmingBatches::ReserveCopies();
    ReserveCopiesPerBatch(HayModel, Batches.size());
    // A pack is made under the baler before it is set free.
    if (platform::Transform* parent = HayParent.Get()) parent->GameObject().ReserveChildren(1);
}

void HayBatches::DoBatchWork(platform::SceneObject* batch) {
    // Hidden ahead of the base step, so the events it runs find the batch already switched off.
    if (batch) batch->SetActive(false);
    FarmingBatches::DoBatchWork(batch);
    ThrowHayPack();
}

void HayBatches::ThrowHayPack() {
    platform::Transform* parent = HayParent.Get();
    // Without a parent or a model no pack is thrown, but the batch has been hidden and its events
    // run by then.
    if (!parent || !HayModel) return;
    platform::SceneObject* pack = GetWorld().Instantiate(*HayModel, &parent->GameObject());
    if (auto* body = pack->GetComponent<platform::Rigidbody>())
        body->AddForce(pack->GetTransform().Forward() * kThrowForce);
    // Set free where it was made, so the baler driving on leaves it behind.
    pack->SetParent(nullptr, true);
    StartRoutine(SetLayerTimed(pack));
}

platform::Routine HayBatches::SetLayerTimed(platform::Handle<platform::SceneObject> hayPack) {
    co_await StaticVariables::waitZeroFiveSec;
    // The routine holds a handle across the wait, so a pack destroyed within that time is skipped.
    if (platform::SceneObject* pack = hayPack.Get()) pack->SetLayer(kHayPackLayer);
}
