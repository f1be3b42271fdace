/*
 * Runs one endless routine while enabled that paints the prints, waits, and flips the phase.
 * OnEnable fills the list if needed before starting the routine, and OnDisable stops it, so two
 * never blink the same trail.
 */
#include "farming/FootstepsManager.h"

#include "platform/core/SceneObject.h"

void FootstepsManager::Reflect(platform::ClassBuilder<FootstepsManager>& b) {
    b.Field<&FootstepsManager::FirstColor>("FirstColor")
        .Field<&FootstepsManager::SecondColor>("SecondColor")
        .Field<&FootstepsManager::footSteps>("footSteps")
        .Field<&FootstepsManager::changeMaterialColorTime>("changeMaterialColorTime")
        .Field<&FootstepsManager::togggle>("togggle");
}
TB_REGISTER_CLASS(FootstepsManager)

void FootstepsManager::OnEnable() {
    if (!collected_) {
        collected_ = true;
        if (footSteps.empty()) {
            std::vector<platform::SpriteRenderer*> found;
            GameObject().GetComponentsInChildren(found, false);
            footSteps.assign(found.begin(), found.end());
        }
    }
    blinking_ = StartRoutine(ChangeMaterialColor());
}

void FootstepsManager::OnDisable() {
    // Disabling the component alone leaves routines running, so stop it here.
    StopRoutine(blinking_);
    blinking_ = {};
}

platform::Routine FootstepsManager::ChangeMaterialColor() {
    for (;;) {
        ColourFootprints();
        co_await platform::WaitForSeconds(changeMaterialColorTime);
        // Flipped only after the wait, so a disable during it keeps the phase: the next enable
        // repaints the same colours and waits the full time again.
        togggle = !togggle;
    }
}

void FootstepsManager::ColourFootprints() {
    for (size_t i = 0; i < footSteps.size(); ++i) {
        platform::SpriteRenderer* print = footSteps[i].Get();
        if (!print) continue;
        const bool even = i % 2 == 0;
        // With togggle true, prints 0 and 2 get SecondColor and print 1 gets FirstColor; after a
        // flip they swap.
        print->OwnMaterial()->Color(even == togggle ? SecondColor : FirstColor);
    }
}
