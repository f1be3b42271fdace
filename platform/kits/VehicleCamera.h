#pragma once
// The driving camera: in LateUpdate it places itself TPSDistance behind and TPSHeight
// above its target (along the target's heading) and looks at the target. Without a
// target it follows the first active controllable VehicleController of the world.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform::kits {

class VehicleController;

class VehicleCamera : public Component {
    TB_CLASS(VehicleCamera, Component)

    Handle<SceneObject> target;
    float lookHeight = 1;  // the point looked at, above the target's origin

    void LateUpdate() override;

    // Scene fields "tpsDistance" and "tpsHeight".
    float TPSDistance() const { return tpsDistance; }
    void TPSDistance(float d) { tpsDistance = d; }
    float TPSHeight() const { return tpsHeight; }
    void TPSHeight(float h) { tpsHeight = h; }
    // The object followed now (the target, or the controllable vehicle).
    SceneObject* CurrentTarget() const;

private:
    float tpsDistance = 6;
    float tpsHeight = 2;
};

}  // namespace platform::kits
