#pragma once
// The back key's exit question, in every menu scene and the gameplay scene: the key opens
// it (with a click, stopping the level countdown); yes quits, no is bound in the scene to
// hide it.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class ExitDialog : public platform::Component {
    TB_CLASS(ExitDialog, platform::Component)

    platform::Handle<platform::SceneObject> Dialog;

    void Update() override;

    // Quits the app.
    void YesBtn();
};
