/*
 * Edits the point list of a polyline and interpolates its width. The index methods test against
 * PositionCount, so resizing or replacing the list changes at once which indices they accept.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

namespace platform {

void LineRenderer::Reflect(ClassBuilder<LineRenderer>& b) {
    b.Field<&LineRenderer::positions>("positions")
        .Field<&LineRenderer::startWidth>("startWidth")
        .Field<&LineRenderer::endWidth>("endWidth")
        .Field<&LineRenderer::startColor>("startColor")
        .Field<&LineRenderer::endColor>("endColor")
        .Field<&LineRenderer::useWorldSpace>("useWorldSpace")
        .Field<&LineRenderer::loop>("loop");
}
TB_REGISTER_CLASS(LineRenderer)

void LineRenderer::PositionCount(int count) {
    // A negative count empties the line; cast to size_t unclamped, it would ask for an enormous
    // vector.
    positions.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) return;
    positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> points) {
    positions.assign(points.begin(), points.end());
}

float LineRenderer::WidthAt(float t) const {
    // With widths 1 and 3, t = 0.25 gives 1.5, and t = 2 is held at 1 and gives 3.
    t = std::clamp(t, 0.0f, 1.0f);
    return startWidth + (endWidth - startWidth) * t;
}

}  // namespace platform
