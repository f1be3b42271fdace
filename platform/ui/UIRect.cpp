/*
 * Turns a UI element's anchor fields into a rectangle. ScreenArea asks CanvasArea for the layout
 * in canvas units and multiplies it by the nearest root canvas's factor; CanvasArea climbs the
 * parents recursively and LayoutIn solves one level. Nothing is cached, so a changed field shows
 * at the next call.
 */
#include "platform/ui/UIRect.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

void UIRect::Reflect(ClassBuilder<UIRect>& b) {
    b.Field<&UIRect::anchorMin>("anchorMin")
        .Field<&UIRect::anchorMax>("anchorMax")
        .Field<&UIRect::pivot>("pivot")
        .Field<&UIRect::sizeDelta>("sizeDelta")
        .Field<&UIRect::anchoredPosition>("anchoredPosition");
}
TB_REGISTER_CLASS(UIRect)

UIArea UIRect::LayoutIn(const UIArea& parent) const {
    // In a parent 800 wide at x 0, anchors and pivot of 0.5, a sizeDelta of 100 and an offset of
    // 20 give an empty span at 400, a pivot at 420 and a left edge at 370.
    const Vector2 lo{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    const Vector2 hi{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    const Vector2 size = hi - lo + sizeDelta;
    // The pivot sits at the anchored position, measured from the point of the anchor span
    // that the pivot names.
    const Vector2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    const Vector2 pivotAt = reference + anchoredPosition;
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

UIArea UIRect::CanvasArea(Vector2 screenSize) const {
    const SceneObject& self = GameObject();
    // A root canvas's own rect is the canvas.
    if (const Canvas* canvas = self.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->Area(screenSize);
    for (const SceneObject* o = self.Parent(); o; o = o->Parent()) {
        if (const UIRect* parent = o->GetComponent<UIRect>())
            return LayoutIn(parent->CanvasArea(screenSize));
        if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
            return LayoutIn(canvas->Area(screenSize));
    }
    // With no root canvas above, canvas units are screen pixels, which agrees with the scale of 1
    // that ScreenArea keeps in that case.
    return LayoutIn({0, 0, screenSize.x, screenSize.y});
}

UIArea UIRect::ScreenArea(Vector2 screenSize) const {
    float scale = 1;
    for (const SceneObject* o = &GameObject(); o; o = o->Parent())
        if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
            scale = canvas->ScaleFactor(screenSize);
            break;
        }
    const UIArea a = CanvasArea(screenSize);
    return {a.x * scale, a.y * scale, a.width * scale, a.height * scale};
}

}  // namespace platform
