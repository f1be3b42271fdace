/*
 * Walks a trail of scene objects by one index, with -1 meaning that nothing has been shown yet.
 * StartCheckpoints hides every point and uses NextCheckPoint to show the first; each later call
 * plays the cue and shows the next point, or hides all and runs the completion events.
 */
#include "gameplay/CheckpointHandler.h"

#include "core/SoundHandler.h"
#include "gameplay/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SingleInstance.h"

platform::Handle<CheckpointHandler> CheckpointHandler::Instance;

void CheckpointHandler::Reflect(platform::ClassBuilder<CheckpointHandler>& b) {
    b.Field<&CheckpointHandler::checkpoints>("checkpoints")
        .Field<&CheckpointHandler::currentIndex>("currentIndex")
        .Method<&CheckpointHandler::StartCheckpoints>("StartCheckpoints")
        .Method<&CheckpointHandler::NextCheckPoint>("NextCheckPoint")
        .Method<&CheckpointHandler::ClearCheckpoints>("ClearCheckpoints");
}
TB_REGISTER_CLASS(CheckpointHandler)

void CheckpointHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void CheckpointHandler::StartCheckpoints(Checkpoints* trail) {
    checkpoints = trail;
    if (trail) HideAll(*trail);
    // With two points, the start goes from -1 to 0 without a cue, the next call shows point 1, and
    // the one after reaches 2 and completes. An empty trail completes at once, without a cue.
    currentIndex = -1;
    NextCheckPoint();
}

void CheckpointHandler::NextCheckPoint() {
    Checkpoints* trail = checkpoints.Get();
    if (!trail) return;  // no trail started, or it is gone
    // The first call after a start only shows the first point.
    if (currentIndex >= 0) {
        if (SoundHandler* sound = SoundHandler::Instance.Get())
            sound->PlayAudio(Halvo::Tillbrook::Core::Audio::Checkpoint, false);
    }
    ++currentIndex;
    if (currentIndex < static_cast<int>(trail->Points.size())) {
        // The point just reached stays; its own trigger events hide it.
        if (platform::SceneObject* point = trail->Points[static_cast<size_t>(currentIndex)].Get())
            point->SetActive(true);
        return;
    }
    HideAll(*trail);
    if (GameManager* manager = GameManager::Instance.Get())
        manager->InvokeEvents(trail->OnComplete);
}

void CheckpointHandler::ClearCheckpoints() {
    // The trail and index stay as they are, so a later NextCheckPoint carries on from the same
    // place.
    if (Checkpoints* trail = checkpoints.Get()) HideAll(*trail);
}

void CheckpointHandler::HideAll(const Checkpoints& trail) {
    // Points whose object is gone are passed over.
    for (const auto& point : trail.Points)
        if (platform::SceneObject* object = point.Get()) object->SetActive(false);
}
