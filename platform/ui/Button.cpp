/*
 * Binds a button's state, callbacks and calls to names, so scene data can set and invoke them.
 */
#include "platform/ui/Button.h"

namespace platform {

void Button::Reflect(ClassBuilder<Button>& b) {
    // The cast picks the setter from the two Interactable overloads.
    b.Field<&Button::interactable>("interactable")
        .Field<&Button::onClick>("onClick")
        .Field<&Button::pressedSprite>("pressedSprite")
        .Field<&Button::disabledSprite>("disabledSprite")
        .Method<&Button::Click>("Click")
        .Method<static_cast<void (Button::*)(bool)>(&Button::Interactable)>("Interactable");
}
TB_REGISTER_CLASS(Button)

void Button::Click() {
    // Holds for scene calls as well as pointer clicks.
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace platform
