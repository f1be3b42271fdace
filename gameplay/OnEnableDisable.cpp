/*
 * Invokes one callback list on enable and the other on disable, directly inside the notification,
 * without needing a GameManager.
 */
#include "gameplay/OnEnableDisable.h"

void OnEnableDisable::Reflect(platform::ClassBuilder<OnEnableDisable>& b) {
    b.Field<&OnEnableDisable::DoWorkOnEnable>("DoWorkOnEnable")
        .Field<&OnEnableDisable::DoWorkOnDisable>("DoWorkOnDisable");
}
TB_REGISTER_CLASS(OnEnableDisable)

void OnEnableDisable::OnEnable() {
    DoWorkOnEnable.Invoke();
}

void OnEnableDisable::OnDisable() {
    DoWorkOnDisable.Invoke();
}
