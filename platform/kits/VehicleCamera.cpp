/*
 * Recomputes the camera's pose from scratch in each LateUpdate: it picks an object to follow,
 * reduces its rotation to a heading, and derives the eye and the view direction from that. The
 * followed object's pitch and roll therefore never tilt the camera, and no smoothing state is
 * carried between frames.
 */
#include "platform/kits/VehicleCamera.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/kits/KitMath.h"
#include "platform/kits/VehicleController.h"

namespace platform::kits {

void VehicleCamera::Reflect(ClassBuilder<VehicleCamera>& b) {
    b.Field<&VehicleCamera::target>("target")
        .Field<&VehicleCamera::tpsDistance>("tpsDistance")
        .Field<&VehicleCamera::tpsHeight>("tpsHeight")
        .Field<&VehicleCamera::lookHeight>("lookHeight")
        .Method<static_cast<void (VehicleCamera::*)(float)>(&VehicleCamera::TPSDistance)>(
            "TPSDistance")
        .Method<static_cast<void (VehicleCamera::*)(float)>(&VehicleCamera::TPSHeight)>(
            "TPSHeight");
}
TB_REGISTER_CLASS(VehicleCamera)

SceneObject* VehicleCamera::CurrentTarget() const {
    // An explicit target wins even while inactive; LateUpdate then leaves the camera where it is.
    if (SceneObject* t = target.Get()) return t;
    static std::vector<VehicleController*> vehicles;  // reused: no allocation once grown
    vehicles.clear();
    GetWorld().FindObjectsOfType(vehicles);
    for (VehicleController* v : vehicles)
        if (v->canControl && v->IsActiveAndEnabled()) return &v->GameObject();
    return nullptr;
}

void VehicleCamera::LateUpdate() {
    SceneObject* followed = CurrentTarget();
    if (!followed || !followed->ActiveInHierarchy()) return;
    const Transform& t = followed->GetTransform();
    const Quaternion heading = detail::Yaw(detail::Heading(t.Rotation()));
    const Vector3 at = t.Position();
    // A target at the origin with heading 90 and the default distances puts the eye at (-6, 2, 0),
    // and look becomes (6, -1, 0).
    const Vector3 eye = at - heading * Vector3::Forward() * tpsDistance + Vector3::Up() * tpsHeight;
    const Vector3 look = at + Vector3::Up() * lookHeight - eye;
    GetTransform().SetPositionAndRotation(eye, Quaternion::LookRotation(look));
}

}  // namespace platform::kits
