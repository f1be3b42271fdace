/*
 * Relates screen pixels to canvas units through an optional scaler, and tells root canvases from
 * nested ones.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

void Canvas::Reflect(ClassBuilder<Canvas>& b) {
    b.Field<&Canvas::sortingOrder>("sortingOrder");
}
TB_REGISTER_CLASS(Canvas)

float Canvas::ScaleFactor(Vector2 screenSize) const {
    const CanvasScaler* scaler = GameObject().GetComponent<CanvasScaler>();
    // A disabled scaler counts as none.
    return scaler && scaler->IsEnabled() ? scaler->ScaleFactor(screenSize) : 1.0f;
}

UIArea Canvas::Area(Vector2 screenSize) const {
    const float scale = ScaleFactor(screenSize);
    // At scale 2 a 1920 by 1080 screen is 960 by 540 units.
    return {0, 0, screenSize.x / scale, screenSize.y / scale};
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, so its own Canvas does not count.
    for (const SceneObject* o = GameObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

}  // namespace platform
