#pragma once
// Queries on the current world's physics and the layer collision matrix.

#include <cstdint>

#include "platform/math/Vector3.h"

namespace platform {

class Collider;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;  // valid during the call's frame only; keep a Handle
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = AllLayers;

    // The first solid collider (triggers are skipped unless asked) on a layer of `layerMask`
    // hit by the ray from `origin` along `direction` within `maxDistance`. Positions are as
    // of the last fixed step. False when nothing is hit or physics is not installed.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = 1e6f, int layerMask = DefaultRaycastLayers,
                        bool hitTriggers = false);

    // Whether colliders on the two layers ignore each other (no contact, no trigger
    // notification). Process-wide; every pair collides by default.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // True when colliders on these layers interact.
    static bool LayersInteract(int layer1, int layer2);

private:
    static uint32_t ignoreMatrix_[32];
};

}  // namespace platform
