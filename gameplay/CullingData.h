#pragma once
// Per-layer culling distances for the gameplay cameras, set in the scene.

#include <vector>

#include "platform/core/Reflect.h"

namespace platform {
class Camera;
}

namespace Halvo::Tillbrook::Core {

struct CullingData {
    TB_RECORD(CullingData)

    std::vector<platform::Handle<platform::Camera>> GameCameras;
    std::vector<float> CullingDistances;  // one per render layer, in layer order
};

}  // namespace Halvo::Tillbrook::Core
