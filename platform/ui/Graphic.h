#pragma once
// Base of the visible UI elements (Text, Image, RawImage): a colour, and whether the
// element catches the pointer (raycastTarget). A caught pointer goes to the nearest object
// up the hierarchy that handles pointer events; a graphic without one swallows it, so a
// panel in front hides the buttons behind it.

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {

class Graphic : public Component {
    TB_CLASS(Graphic, Component)

    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
};

}  // namespace platform
