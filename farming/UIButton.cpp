/*
 * Binds the click and its callback list by name; a missing sound player skips the cue but not the
 * callbacks.
 */
#include "farming/UIButton.h"

#include "core/SoundHandler.h"

void UIButton::Reflect(platform::ClassBuilder<UIButton>& b) {
    b.Field<&UIButton::OnClick>("OnClick").Method<&UIButton::ClickBtn>("ClickBtn");
}
TB_REGISTER_CLASS(UIButton)

void UIButton::ClickBtn() {
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        sound->PlayAudio(Halvo::Tillbrook::Core::Audio::Button, false);
    OnClick.Invoke();
}
