/*
 * Keeps one current sequence and the index of its next step, and hands the steps to GameManager to
 * run. StartAnim sets both and runs step 0, and each later DoAnimWork call runs one more. Nothing
 * here advances on its own.
 */
#include "gameplay/AnimHandler.h"

#include "gameplay/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SingleInstance.h"

platform::Handle<AnimHandler> AnimHandler::Instance;

void AnimHandler::Reflect(platform::ClassBuilder<AnimHandler>& b) {
    b.Field<&AnimHandler::currentIndex>("currentIndex")
        .Field<&AnimHandler::currentAnim>("currentAnim")
        .Method<&AnimHandler::StartAnim>("StartAnim")
        .Method<&AnimHandler::DoAnimWork>("DoAnimWork")
        .Method<&AnimHandler::SkipAnim>("SkipAnim");
}
TB_REGISTER_CLASS(AnimHandler)

void AnimHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void AnimHandler::StartAnim(Anim* anim) {
    currentIndex = 0;
    // A disabled sequence becomes current too, so SkipAnim then acts on it; null leaves no current
    // sequence.
    currentAnim = anim;
    if (!anim) return;
    if (anim->Enabled) {
        if (platform::SceneObject* content = anim->ParentObject.Get()) content->SetActive(true);
        DoAnimWork();
        return;
    }
    if (GameManager* manager = GameManager::Instance.Get())
        manager->InvokeEvents(anim->OnDisabledTasks);
}

void AnimHandler::DoAnimWork() {
    Anim* anim = currentAnim.Get();
    // With three steps, indexes 0, 1 and 2 run; at 3 the call returns and the index stays.
    if (!anim || currentIndex >= static_cast<int>(anim->EnabledTasks.size())) return;
    if (currentIndex < 0) return;
    if (GameManager* manager = GameManager::Instance.Get())
        manager->InvokeEvent(anim->EnabledTasks[static_cast<size_t>(currentIndex)]);
    // Moves on even when there is no GameManager to run the step.
    ++currentIndex;
}

void AnimHandler::SkipAnim() {
    Anim* anim = currentAnim.Get();
    if (!anim) return;
    if (GameManager* manager = GameManager::Instance.Get())
        manager->InvokeEvents(anim->OnSkipTasks);
}
