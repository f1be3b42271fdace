/*
 * Moves its object to the given transform's position and rotation in one call; a null transform
 * leaves it in place.
 */
#include "gameplay/PositionHandler.h"

#include "platform/core/Transform.h"

void PositionHandler::Reflect(platform::ClassBuilder<PositionHandler>& b) {
    b.Method<&PositionHandler::SetPosition>("SetPosition");
}
TB_REGISTER_CLASS(PositionHandler)

void PositionHandler::SetPosition(platform::Transform* POS) {
    if (!POS) return;
    GetTransform().SetPositionAndRotation(POS->Position(), POS->Rotation());
}
