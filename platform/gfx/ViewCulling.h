#pragma once
// Whether a box can reach the picture at all. The GPU clips every triangle to the clip volume
// (-w <= x, y, z <= w) anyway; a box whose eight corners all lie beyond one of its six planes
// has nothing inside it, so skipping it changes no pixel. Culling by that test only ever drops
// what the GPU would have dropped, whatever the projection (perspective or the sun's
// orthographic one).

#include "platform/math/Matrix4.h"
#include "platform/render/Mesh.h"

namespace platform::gfx {

// True when `bounds`, taken to clip space by `clipFromLocal`, lies wholly outside one of the
// clip volume's planes.
bool OutsideClipVolume(const Matrix4& clipFromLocal, const MeshBounds& bounds);

}  // namespace platform::gfx
