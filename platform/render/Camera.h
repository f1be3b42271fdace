#pragma once
// A view into the scene: perspective field of view (vertical, degrees), near and far clip
// planes, the background colour, and a culling distance per layer (32 layers): objects of a
// layer farther than its distance are not drawn; 0 means the far clip plane.
//
// Camera::Main is the first enabled camera on an active object tagged "MainCamera", else the
// first enabled camera, of the current world, in the order they were enabled.
//
// Scene fields: fieldOfView, nearClip, farClip, backgroundColor, depth (cameras draw in
// increasing depth), cullingMask (bit per layer, -1 every layer), layerCullDistances (list
// of up to 32 floats, missing ones 0).

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {

class Camera : public Component {
    TB_CLASS(Camera, Component)

    static constexpr int kLayerCount = 32;

    static Handle<Camera> Main();
    // Every enabled camera on an active object of the current world, in enable order.
    static void AllCameras(std::vector<Camera*>& out);

    // 32 entries, each >= 0 (once awake; before that, what the scene gave).
    std::span<const float> LayerCullDistances() const { return layerCullDistances; }
    // Takes the first 32 values; missing ones become 0, negative ones 0.
    void LayerCullDistances(std::span<const float> distances);
    // The distance that applies to `layer`: its cull distance, or the far clip when that is 0
    // (or the layer is out of range).
    float EffectiveCullDistance(int layer) const;
    // Whether something of `layer` at `distance` from the camera is within what it draws
    // (cull distance, clip planes and culling mask).
    bool Draws(int layer, float distance) const;

    float FieldOfView() const { return fieldOfView; }
    void FieldOfView(float degrees) { fieldOfView = degrees; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;
    int cullingMask = -1;
    std::vector<float> layerCullDistances = std::vector<float>(kLayerCount, 0.0f);
};

}  // namespace platform
