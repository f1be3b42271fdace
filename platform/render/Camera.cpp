/*
 * Keeps one process-wide list of enabled cameras and answers from it which camera is the main
 * view, which ones are usable and what a camera draws. OnEnable appends to the list and OnDisable
 * removes, so its order is the enable order the queries rely on. Awake brings the cull distances
 * to one non-negative entry per layer, and Draws combines them with the mask and the near clip.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Enabled cameras in enable order; weak, so a camera gone without OnDisable drops out.
std::vector<Handle<Camera>>& EnabledCameras() {
    static std::vector<Handle<Camera>> cameras;
    return cameras;
}

bool Usable(const Camera* c) {
    return c && c->IsActiveAndEnabled() && &c->GetWorld() == World::Current();
}
}  // namespace

void Camera::Reflect(ClassBuilder<Camera>& b) {
    b.Field<&Camera::fieldOfView>("fieldOfView")
        .Field<&Camera::nearClip>("nearClip")
        .Field<&Camera::farClip>("farClip")
        .Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::depth>("depth")
        .Field<&Camera::cullingMask>("cullingMask")
        .Field<&Camera::layerCullDistances>("layerCullDistances");
}
TB_REGISTER_CLASS(Camera)

Handle<Camera> Camera::Main() {
    const Camera* fallback = nullptr;
    for (const Handle<Camera>& h : EnabledCameras()) {
        const Camera* c = h.Get();
        if (!Usable(c)) continue;
        // The tag beats the order: if an untagged camera was enabled first and a tagged one
        // second, the second is returned. The first usable one is only remembered in case no tag
        // turns up.
        if (c->GameObject().CompareTag("MainCamera")) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    for (const Handle<Camera>& h : EnabledCameras())
        if (Camera* c = h.Get(); Usable(c)) out.push_back(c);
}

void Camera::LayerCullDistances(std::span<const float> distances) {
    layerCullDistances.assign(kLayerCount, 0.0f);
    const size_t n = std::min(distances.size(), size_t(kLayerCount));
    for (size_t i = 0; i < n; ++i) layerCullDistances[i] = std::max(distances[i], 0.0f);
}

float Camera::EffectiveCullDistance(int layer) const {
    // The size test matters before Awake, when the scene may have given a shorter list.
    if (layer < 0 || layer >= kLayerCount || size_t(layer) >= layerCullDistances.size())
        return farClip;
    const float d = layerCullDistances[size_t(layer)];
    return d > 0 ? std::min(d, farClip) : farClip;
}

bool Camera::Draws(int layer, float distance) const {
    if (layer < 0 || layer >= kLayerCount) return false;
    // Cast to unsigned, -1 has all 32 bits set, and shifting 1u keeps layer 31 well defined.
    if (!(static_cast<uint32_t>(cullingMask) & (1u << layer))) return false;
    return distance >= nearClip && distance <= EffectiveCullDistance(layer);
}

void Camera::Awake() {
    // Scene data may give fewer than 32 distances; the rest mean the far clip.
    const std::vector<float> given = layerCullDistances;
    // The setter overwrites layerCullDistances with zeros before it reads its argument, so it must
    // be given the copy; a span over the member itself would read back only zeros.
    LayerCullDistances(given);
}

void Camera::OnEnable() {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [](const Handle<Camera>& h) { return !h; });
    cameras.push_back(this);
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [this](const Handle<Camera>& h) { return !h || h.Get() == this; });
}

}  // namespace platform
