/*
 * Registers the flag and a setter that writes it without a pointer event.
 */
#include "farming/ButtonPress.h"

void ButtonPress::Reflect(platform::ClassBuilder<ButtonPress>& b) {
    b.Field<&ButtonPress::buttonPressed>("buttonPressed")
        .Method<&ButtonPress::TogglePress>("TogglePress");
}
TB_REGISTER_CLASS(ButtonPress)
