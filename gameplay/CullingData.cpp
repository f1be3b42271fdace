/*
 * Registers the culling record's cameras and distances by name; GameManager::SetCullingDate
 * applies them.
 */
#include "gameplay/CullingData.h"

#include "platform/render/Camera.h"

namespace Halvo::Tillbrook::Core {

void CullingData::Reflect(platform::RecordBuilder<CullingData>& b) {
    b.Field<&CullingData::GameCameras>("GameCameras")
        .Field<&CullingData::CullingDistances>("CullingDistances");
}

}  // namespace Halvo::Tillbrook::Core
