#include "frontend/Turntable.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"

void Turntable::Reflect(platform::ClassBuilder<Turntable>& b) {
    b.Field<&Turntable::DegreesPerSecond>("DegreesPerSecond");
}
TB_REGISTER_CLASS(Turntable)

void Turntable::Update() {
    platform::Transform& transform = GetTransform();
    const float turn = DegreesPerSecond * platform::Time::DeltaTime();
    // About the world vertical: the stage may already be tilted or turned.
    transform.Rotation(platform::Quaternion::Euler(0, turn, 0) * transform.Rotation());
}
