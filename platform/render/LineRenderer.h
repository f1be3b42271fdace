#pragma once
// A polyline through `positions` (world space unless `useWorldSpace` is false, then local to
// the object), as wide as `startWidth` at the first point and `endWidth` at the last, coloured
// from `startColor` to `endColor`; `loop` joins the last point to the first.
//
// Indices outside 0..PositionCount()-1 are ignored by SetPosition and read as zero by
// GetPosition. Growing the count adds points at the origin; shrinking keeps the first ones.

#include <span>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"

namespace platform {

class LineRenderer : public Renderer {
    TB_CLASS(LineRenderer, Renderer)

    int PositionCount() const { return static_cast<int>(positions.size()); }
    void PositionCount(int count);
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (count included).
    void SetPositions(std::span<const Vector3> points);
    std::span<const Vector3> Positions() const { return positions; }

    float StartWidth() const { return startWidth; }
    void StartWidth(float width) { startWidth = width < 0 ? 0 : width; }
    float EndWidth() const { return endWidth; }
    void EndWidth(float width) { endWidth = width < 0 ? 0 : width; }
    // Width at t in 0..1 along the line (linear from start to end width).
    float WidthAt(float t) const;

    std::vector<Vector3> positions;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;
    bool loop = false;
};

}  // namespace platform
