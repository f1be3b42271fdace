#pragma once
// Calls a callback list at once when its object is enabled and another when it is disabled
// (not through the event runner).

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

class OnEnableDisable : public platform::Component {
    TB_CLASS(OnEnableDisable, platform::Component)

    platform::CallbackList DoWorkOnEnable;
    platform::CallbackList DoWorkOnDisable;

    void OnEnable() override;
    void OnDisable() override;
};
