#include "frontend/ExitDialog.h"

#include "core/SoundHandler.h"
#include "gameplay/TimeHandler.h"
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
    if (!dialog) return;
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
    if (TimeHandler* countdown = TimeHandler::Instance.Get()) countdown->isTimerOn = false;
    dialog->SetActive(true);
}

void ExitDialog::YesBtn() {
    platform::Application::Quit();
}
