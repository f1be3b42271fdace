/*
 * Searches from the most specific place to the most general. The lookup is repeated on every call,
 * so a newly chosen character counts from the next one.
 */
#include "farming/PlayerAnimator.h"

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"

platform::Animator* PlayerAnimator() {
    GameManager* manager = GameManager::Instance.Get();
    platform::SceneObject* farmer = manager ? manager->MainPlayer.Get() : nullptr;
    if (!farmer) return nullptr;
    if (auto* own = farmer->GetComponent<platform::Animator>()) return own;
    const int chosen = StaticVariables::CurrentPlayer();
    // A choice outside the list, or a model without an animator, falls through to the last search.
    if (chosen >= 0 && chosen < static_cast<int>(manager->PlayerTypes.size()))
        if (platform::SceneObject* model = manager->PlayerTypes[static_cast<size_t>(chosen)].Get())
            if (auto* animator = model->GetComponentInChildren<platform::Animator>(true))
                return animator;
    return farmer->GetComponentInChildren<platform::Animator>(false);
}
