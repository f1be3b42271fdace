#pragma once
// The picture quality the renderer draws at, set by whoever owns the player's settings and
// read by the renderer at the start of every frame. Process-wide, like the window.
//
//   Low     plain diffuse light over a flat sky: the cheapest frame, for the weakest phones.
//   Medium  sun shadows (one bilinear compare per pixel), specular light, a sky gradient and
//           distance fog; no anti-aliasing. Shadows change the look more than smooth edges.
//   High    Medium with softer shadows (four filtered compares a pixel) and anti-aliasing
//           by an edge-smoothing pass over the 3D view.

namespace platform {

enum class RenderQuality : int { Low = 0, Medium = 1, High = 2 };

// What a quality level turns on.
struct RenderFeatures {
    bool shadows = false;
    int shadowMapSize = 0;       // texels per side
    int shadowFilterRadius = 0;  // 0: one bilinear compare; 1: four of them
    bool specular = false;
    bool skyGradient = false;
    bool fog = false;
    bool antialiasing = false;

    friend bool operator==(const RenderFeatures&, const RenderFeatures&) = default;
};

class RenderSettings {
public:
    static constexpr RenderQuality kDefaultQuality = RenderQuality::Medium;

    static RenderQuality Quality();
    static void Quality(RenderQuality quality);
    // The stored index of a settings screen: 0 low, 1 medium, 2 high; anything else is
    // clamped into that range.
    static void QualityIndex(int index);

    static RenderFeatures FeaturesOf(RenderQuality quality);
    static RenderFeatures Features() { return FeaturesOf(Quality()); }
};

}  // namespace platform
