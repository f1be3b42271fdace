#pragma once
// The back key's exit question, in every menu scene and the gameplay scene: the key opens
// it (with a click, holding the level countdown); yes quits, no is bound in the scene to
// hide it. However the dialog is hidden again, the countdown goes on where it stood.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class ExitDialog : public platform::Component {
    TB_CLASS(ExitDialog, platform::Component)

    platform::Handle<platform::SceneObject> Dialog;

    void Update() override;
    void OnDisable() override;

    // Quits the app.
    void YesBtn();

private:
    // Lets the countdown go, when this dialog holds it.
    void ReleaseCountdown();

    bool holdsCountdown = false;  // the dialog this component opened holds the countdown
};
