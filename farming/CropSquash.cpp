#include "farming/CropSquash.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

void CropSquash::Reflect(platform::ClassBuilder<CropSquash>& b) {
    b.Field<&CropSquash::VehicleTag>("VehicleTag")
        .Field<&CropSquash::pressedHeight>("pressedHeight")
        .Field<&CropSquash::recoverSeconds>("recoverSeconds");
}
TB_REGISTER_CLASS(CropSquash)

void CropSquash::Start() {
    restHeight = GetTransform().LocalScale().y;
}

void CropSquash::OnTriggerEnter(platform::Collider& other) {
    Press(other);
}

void CropSquash::OnTriggerStay(platform::Collider& other) {
    Press(other);
}

void CropSquash::Press(platform::Collider& other) {
    const platform::Rigidbody* body = other.AttachedRigidbody();
    const platform::SceneObject& presser = body ? body->GameObject() : other.GameObject();
    if (!presser.CompareTag(VehicleTag)) return;
    // A trigger on the vehicle is its tool's working volume: the plot is being worked.
    (other.IsTrigger() ? toolTouchAt : bodyTouchAt) = GetWorld().Clock().time;
}

namespace {

// Touches come once a fixed step: a crop touched this recently is still under the wheels.
constexpr double kHeldSeconds = 0.1;

}  // namespace

void CropSquash::Update() {
    // Wheels on a plot the tool is working at the same time leave it to the tool.
    if (bodyTouchAt > toolTouchAt + kHeldSeconds) pressedAt = bodyTouchAt;
    const float rising =
        static_cast<float>(std::max(0.0, GetWorld().Clock().time - pressedAt - kHeldSeconds));
    const float next = recoverSeconds > 0 ? std::clamp(1.0f - rising / recoverSeconds, 0.0f, 1.0f)
                                          : (rising > 0 ? 0.0f : 1.0f);
    if (next != pressed) ShowPressed(next);  // standing or held down: left alone
}

void CropSquash::OnDisable() {
    bodyTouchAt = toolTouchAt = pressedAt = -1e9;
    if (pressed != 0) ShowPressed(0);
}

void CropSquash::ShowPressed(float amount) {
    pressed = amount;
    platform::Transform& t = GetTransform();
    platform::Vector3 scale = t.LocalScale();
    scale.y = restHeight * (1.0f - pressed * (1.0f - pressedHeight));
    t.LocalScale(scale);
}
