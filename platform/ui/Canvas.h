#pragma once
// The root of a tree of UI elements. Canvases that are active and enabled receive pointer
// input; the one with the higher sortingOrder is on top, and between equal orders the
// later in hierarchy order. A Canvas below another Canvas belongs to its parent's tree.
// The canvas covers the whole screen; its scale factor comes from a CanvasScaler on the
// same object (1 without one).

#include "platform/core/Component.h"
#include "platform/ui/UIRect.h"

namespace platform {

class Canvas : public Component {
    TB_CLASS(Canvas, Component)

    int sortingOrder = 0;

    int SortingOrder() const { return sortingOrder; }
    void SortingOrder(int order) { sortingOrder = order; }
    // Canvas units per screen pixel, inverted: screen pixels = canvas units x ScaleFactor.
    float ScaleFactor(Vector2 screenSize) const;
    // The whole screen in canvas units.
    UIArea Area(Vector2 screenSize) const;
    // True when no ancestor holds a Canvas.
    bool IsRootCanvas() const;
};

}  // namespace platform
