/*
 * Reads the swipe from UIEvents on each call, storing no movement, and reports zero while the
 * component is inactive or disabled.
 */
#include "platform/kits/TrackPad.h"

#include "platform/ui/UIEvents.h"

namespace platform::kits {

void TrackPad::Reflect(ClassBuilder<TrackPad>&) {}
TB_REGISTER_CLASS(TrackPad)

float TrackPad::HorizontalDelta() const {
    return IsActiveAndEnabled() ? UIEvents::FrameDragDelta(GameObject()).x : 0.0f;
}

float TrackPad::VerticalDelta() const {
    return IsActiveAndEnabled() ? UIEvents::FrameDragDelta(GameObject()).y : 0.0f;
}

}  // namespace platform::kits
