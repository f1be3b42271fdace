#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle: anchors (a
// fraction of the parent, min and max corners), a pivot (a fraction of the element), a
// size added to the anchored span, and the pivot's offset from its anchor point.
//
// Screen coordinates are pixels with the origin at the lower-left corner of the screen and
// y up. Layout is computed in canvas units (the screen divided by the canvas's scale
// factor, see CanvasScaler) and multiplied out at the end, so an element keeps its place
// relative to the reference resolution whatever the screen.

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace platform {

// An axis-aligned rectangle: its lower-left corner and its size.
struct UIArea {
    float x = 0, y = 0, width = 0, height = 0;

    // Inside or on the edge.
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    friend constexpr bool operator==(const UIArea&, const UIArea&) = default;
};

class UIRect : public Component {
    TB_CLASS(UIRect, Component)

    Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent rectangle, lower-left
    Vector2 anchorMax{0.5f, 0.5f};  // fraction of the parent rectangle, upper-right
    Vector2 pivot{0.5f, 0.5f};      // fraction of this rectangle that anchoredPosition places
    Vector2 sizeDelta{100, 100};    // added to the span between the anchors
    Vector2 anchoredPosition;       // pivot offset from the anchor reference point

    // The rectangle inside `parent` (canvas units), from this element's layout fields.
    UIArea LayoutIn(const UIArea& parent) const;
    // The rectangle in canvas units: laid out inside the nearest ancestor UIRect, or inside
    // the canvas (the whole screen in canvas units) when there is none.
    UIArea CanvasArea(Vector2 screenSize) const;
    // The rectangle in screen pixels for a screen of that size.
    UIArea ScreenArea(Vector2 screenSize) const;
};

}  // namespace platform
