/*
 * Runs the scene's down and up callbacks, for pointer events and for direct calls by name alike.
 */
#include "platform/ui/PointerEvents.h"

namespace platform {

void PointerEvents::Reflect(ClassBuilder<PointerEvents>& b) {
    b.Field<&PointerEvents::onPointerDown>("onPointerDown")
        .Field<&PointerEvents::onPointerUp>("onPointerUp")
        .Method<&PointerEvents::PointerDown>("PointerDown")
        .Method<&PointerEvents::PointerUp>("PointerUp");
}
TB_REGISTER_CLASS(PointerEvents)

void PointerEvents::PointerDown() {
    // Checked here because calls by name bypass the pointer dispatch.
    if (IsActiveAndEnabled()) onPointerDown.Invoke();
}

void PointerEvents::PointerUp() {
    if (IsActiveAndEnabled()) onPointerUp.Invoke();
}

}  // namespace platform
