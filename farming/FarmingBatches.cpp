#include "farming/FarmingBatches.h"

#include <algorithm>
#include <cmath>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "farming/FarmingHandler.h"
#include "gameplay/GameManager.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

using Halvo::Tillbrook::Core::Audio;

void FarmingBatches::Reflect(platform::ClassBuilder<FarmingBatches>& b) {
    b.Field<&FarmingBatches::Batches>("Batches")
        .Unique()
        .Field<&FarmingBatches::BatchParticle>("BatchParticle")
        .Field<&FarmingBatches::FarmEffect>("FarmEffect")
        .Field<&FarmingBatches::SemiCompletePercentage>("SemiCompletePercentage")
        .Range(0, 100)
        .Field<&FarmingBatches::OnBatchTriggered>("OnBatchTriggered")
        .Field<&FarmingBatches::OnComplete>("OnComplete")
        .Field<&FarmingBatches::isCompleted>("isCompleted")
        .Method<&FarmingBatches::StartFarming>("StartFarming")
        .Method<&FarmingBatches::CheckBatch>("CheckBatch")
        .Method<&FarmingBatches::SetBatchParticle>("SetBatchParticle")
        .Method<&FarmingBatches::RemoveBatchComponent>("RemoveBatchComponent")
        .Method<&FarmingBatches::ShowArrows>("ShowArrows")
        .Method<&FarmingBatches::ResetBatches>("ResetBatches")
        .Method<&FarmingBatches::CompleteBatches>("CompleteBatches")
        .Method<&FarmingBatches::DoBatchWork>("DoBatchWork");
}
TB_REGISTER_CLASS(FarmingBatches)

namespace {

constexpr float kFarmEffectSeconds = 2.0f;  // real time: the effect ends even while paused
const char* const kArrowTag = "Arrow";

// The guide arrow shown over a batch, or null.
platform::SceneObject* ArrowOf(const platform::SceneObject& batch) {
    for (size_t i = 0; i < batch.ChildCount(); ++i)
        if (platform::SceneObject* child = batch.Child(i); child->CompareTag(kArrowTag))
            return child;
    return nullptr;
}

}  // namespace

void FarmingBatches::StartFarming() {
    if (FarmingHandler* farming = FarmingHandler::Instance.Get()) farming->StartFarming(this);
}

void FarmingBatches::CheckBatch(platform::SceneObject* batch) {
    if (!batch) return;
    const platform::Handle<platform::SceneObject> touched(batch);
    if (std::find(Batches.begin(), Batches.end(), touched) != Batches.end()) FarmBatch(batch);

    // Every touch, worked or not, keeps the effect going for another 3 s.
    StopRoutine(routine);
    if (platform::ParticleSystem* effect = BatchParticle.Get(); effect && !effect->IsPlaying())
        effect->Play();  // reaches the effects of its children too
    routine = StartRoutine(StopParticle());
}

void FarmingBatches::SetBatchParticle(platform::ParticleSystem* particle) {
    platform::ParticleSystem* previous = BatchParticle.Get();
    // The pending stop only knows the new effect: the old one would play on for good.
    if (previous && previous != particle && previous->IsPlaying()) previous->Stop();
    BatchParticle = particle;
}

void FarmingBatches::RemoveBatchComponent(int index) {
    if (index < 0) return;
    int seen = 0;
    for (const auto& component : GameObject().Components()) {
        auto* set = dynamic_cast<FarmingBatches*>(component.get());
        if (!set) continue;
        if (seen++ == index) {
            GetWorld().Destroy(set);
            return;
        }
    }
}

void FarmingBatches::Awake() {
    ReserveCopies();
}

void FarmingBatches::ReserveCopiesPerBatch(const std::shared_ptr<platform::Template>& source,
                                           size_t copies) {
    if (!source) return;
    // Sets sharing a template each add their own.
    platform::World& world = GetWorld();
    world.ReserveCopies(source, world.ReservedCopies(*source) + copies);
}

void FarmingBatches::ReserveCopies() {
    ReserveCopiesPerBatch(FarmEffect, Batches.size());
    // The arrows go up over the batches still listed once the set is SemiCompletePercentage
    // done; one more for the rounding of that progress.
    FarmingHandler* farming = FarmingHandler::Instance.Get();
    const bool arrows = farming && farming->ArrowBounce;
    if (arrows) {
        const float left = std::clamp(100 - SemiCompletePercentage, 0.0f, 100.0f) / 100;
        const auto count =
            static_cast<size_t>(std::ceil(static_cast<float>(Batches.size()) * left));
        ReserveCopiesPerBatch(farming->ArrowBounce, std::min(Batches.size(), count + 1));
    }
    // A batch takes its effect and its arrow as children.
    const size_t children = (FarmEffect ? 1 : 0) + (arrows ? 1 : 0);
    for (const auto& entry : Batches)
        if (platform::SceneObject* batch = entry.Get()) batch->ReserveChildren(children);
}

void FarmingBatches::OnDisable() {
    // Switched off or removed within 3 s of the last touch, the routine that would stop the
    // effect goes with this set, and a looping effect would play on for good.
    if (!IsRoutineRunning(routine)) return;
    if (platform::ParticleSystem* effect = BatchParticle.Get()) effect->Stop();
}

void FarmingBatches::ShowArrows() {
    PlaceArrows(kArrowOffset);
}

void FarmingBatches::ResetBatches() {}

void FarmingBatches::CompleteBatches() {}

void FarmingBatches::DoBatchWork(platform::SceneObject* /*batch*/) {
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(OnBatchTriggered);
}

void FarmingBatches::PlaceArrows(platform::Vector3 localOffset) {
    FarmingHandler* farming = FarmingHandler::Instance.Get();
    if (!farming || !farming->ArrowBounce) return;
    for (const auto& entry : Batches) {
        platform::SceneObject* batch = entry.Get();
        if (!batch) continue;
        platform::SceneObject* arrow =
            GetWorld().Instantiate(*farming->ArrowBounce, batch->GetTransform().Position(),
                                   platform::Quaternion::Identity(), batch);
        arrow->GetTransform().LocalPosition(localOffset);
    }
}

void FarmingBatches::FarmBatch(platform::SceneObject* batch) {
    platform::World& world = GetWorld();
    if (FarmEffect) {
        platform::SceneObject* effect = world.Instantiate(*FarmEffect, batch);
        effect->GetTransform().LocalPosition(kFarmEffectOffset);
        const platform::Handle<platform::SceneObject> copy(effect);
        world.Tweens().DelayedCall(
            copy, kFarmEffectSeconds,
            [copy] {
                if (platform::SceneObject* o = copy.Get()) o->SetActive(false);
            },
            true);
    }
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(Audio::Batch, false);

    const platform::Handle<platform::SceneObject> worked(batch);
    Batches.erase(std::find(Batches.begin(), Batches.end(), worked));
    // The arrow may not be the first child (a batch can carry its crop as a child), and one
    // left behind would point at a batch already done.
    if (platform::SceneObject* arrow = ArrowOf(*batch)) arrow->SetActive(false);
    DoBatchWork(batch);

    // Progress follows every worked batch, whatever the scene's per-batch events do.
    if (FarmingHandler* farming = FarmingHandler::Instance.Get()) farming->UpdateFarmingBatches();
}

platform::Routine FarmingBatches::StopParticle() {
    co_await StaticVariables::waitThreeSec;
    if (platform::ParticleSystem* effect = BatchParticle.Get())
        effect->Stop();  // reaches the effects of its children too
}
