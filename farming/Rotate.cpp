/*
 * Keeps its own running angle, seeded in Start, and overwrites the object's rotation with it each
 * frame.
 */
#include "farming/Rotate.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

void Rotate::Reflect(platform::ClassBuilder<Rotate>&) {}
TB_REGISTER_CLASS(Rotate)

void Rotate::Start() {
    angle = GetTransform().EulerAngles();
}

// A frame of 0.02 s adds 2 degrees.
void Rotate::Update() {
    angle.y += platform::Time::DeltaTime() * kDegreesPerSecond;
    GetTransform().EulerAngles(angle);
}
