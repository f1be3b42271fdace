#include "frontend/ExitDialog.h"

#include "core/SoundHandler.h"
#include "frontend/PlayHooks.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/kits/TouchInput.h"

void ExitDialog::Reflect(platform::ClassBuilder<ExitDialog>& b) {
    b.Field<&ExitDialog::Dialog>("Dialog").Method<&ExitDialog::YesBtn>("YesBtn");
}
TB_REGISTER_CLASS(ExitDialog)

void ExitDialog::Update() {
    platform::SceneObject* dialog = Dialog.Get();
    // Without a dialog there is nothing to open: no click every frame the key is held.
    if (!dialog) {
        ReleaseCountdown();
        return;
    }
    // Answered no (the scene's binding hides the dialog): the countdown goes on from the
    // time it stood at, not from the level's full time.
    if (holdsCountdown && !dialog->ActiveSelf()) ReleaseCountdown();
    // A tap of the back key counts as well as holding it. Only a hidden dialog opens, so
    // holding the key opens it once.
    const bool back = platform::kits::TouchInput::BackKeyDown() ||
                      platform::Input::GetKey(platform::KeyCode::Escape);
    if (!back || dialog->ActiveSelf()) return;
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        if (platform::AudioSource* effects = sound->ClipSource.Get()) {
            effects->Clip(sound->ButtonClick);
            effects->Play();
        }
    // Switching isTimerOn off here would leave a level without its time limit after a no:
    // nothing switches it on again. A hold, let go on no, leaves the level flow's switch
    // alone, so a level that ends while the question is up stays ended.
    if (PlayHooks::HoldCountdown(*this, true)) holdsCountdown = true;
    dialog->SetActive(true);
}

void ExitDialog::OnDisable() {
    ReleaseCountdown();
}

void ExitDialog::ReleaseCountdown() {
    if (!holdsCountdown) return;
    holdsCountdown = false;
    PlayHooks::HoldCountdown(*this, false);
}

void ExitDialog::YesBtn() {
    platform::Application::Quit();
}
