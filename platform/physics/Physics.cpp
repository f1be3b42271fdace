/*
 * Forwards ray queries to the current world's physics and keeps the layer matrix, which the
 * physics step reads afresh for each candidate pair, so a switched pair counts from the next step.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

// Bit b of row a set means layers a and b ignore each other.
uint32_t Physics::ignoreMatrix_[32] = {};

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
    World* world = World::Current();
    const PhysicsWorld* physics = world ? PhysicsWorld::Of(*world) : nullptr;
    return physics && physics->Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    const uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
    if (ignore) {
        // Both rows are written so lookup order does not matter: layers 3 and 5 set bit 5 of row 3
        // and bit 3 of row 5.
        ignoreMatrix_[layer1] |= bit2;
        ignoreMatrix_[layer2] |= bit1;
    } else {
        ignoreMatrix_[layer1] &= ~bit2;
        ignoreMatrix_[layer2] &= ~bit1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !LayersInteract(layer1, layer2);
}

bool Physics::LayersInteract(int layer1, int layer2) {
    // The masks keep row and shift within 0 to 31, so layer 33 reads as layer 1.
    return !((ignoreMatrix_[layer1 & 31] >> (layer2 & 31)) & 1u);
}

}  // namespace platform
