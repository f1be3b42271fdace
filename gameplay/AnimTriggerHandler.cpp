/*
 * Start looks up the Animator on its own object, and ToggleBoolean turns an index into a parameter
 * name and inverts that parameter. The parameter's value lives in the animator alone.
 */
#include "gameplay/AnimTriggerHandler.h"

#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"

void AnimTriggerHandler::Reflect(platform::ClassBuilder<AnimTriggerHandler>& b) {
    b.Field<&AnimTriggerHandler::BooleanParameters>("BooleanParameters")
        .Field<&AnimTriggerHandler::IntegerParameters>("IntegerParameters")
        .Field<&AnimTriggerHandler::FloatParameter>("FloatParameter")
        .Field<&AnimTriggerHandler::anim>("anim")
        .Method<&AnimTriggerHandler::ToggleBoolean>("ToggleBoolean")
        .Method<&AnimTriggerHandler::ToggleAnimPause>("ToggleAnimPause");
}
TB_REGISTER_CLASS(AnimTriggerHandler)

void AnimTriggerHandler::Start() {
    // Replaces whatever the scene stored in the field. Without an Animator here, later toggles do
    // nothing.
    anim = GameObject().GetComponent<platform::Animator>();
}

void AnimTriggerHandler::ToggleBoolean(int index) {
    platform::Animator* animator = anim.Get();
    if (!animator || index < 0 || index >= static_cast<int>(BooleanParameters.size())) return;
    const std::string& name = BooleanParameters[static_cast<size_t>(index)];
    // Reads the current value first, so a change made elsewhere counts: two calls in a row restore
    // it.
    animator->SetBool(name, !animator->GetBool(name));
}

void AnimTriggerHandler::ToggleAnimPause(bool) {}
