#include "platform/gfx/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GlDevice.h"
#include "platform/math/Quaternion.h"

namespace platform::gfx {

namespace {
// Casters up to this far beyond the covered sphere towards the sun still throw shadows into
// it (a tall tree just outside the view).
constexpr float kCasterMargin = 40.0f;
}  // namespace

ShadowFrame FitShadowFrame(const ShadowView& view, Vector3 toSun, int size) {
    // The sphere around the view's slice from the eye to `distance`: centred halfway along
    // the view axis, through the far corners.
    const float half = view.distance * 0.5f;
    const float farHeight = view.distance * std::tan(view.fieldOfView * 0.5f * 3.14159265f / 180);
    const float farWidth = farHeight * view.aspect;
    ShadowFrame frame;
    frame.radius = std::sqrt(half * half + farHeight * farHeight + farWidth * farWidth);
    const float texels = float(std::max(size, 1));
    frame.texelMetres = 2 * frame.radius / texels;

    // The sun's view, looking along -toSun; its up is any axis not parallel to that.
    const Vector3 up = std::abs(toSun.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    const Quaternion rotation = Quaternion::LookRotation(-toSun, up);
    const Matrix4 lightView = Matrix4::TRS(Vector3::Zero(), rotation, Vector3::One()).Inverse();
    // The centre in the sun's view, moved to a whole texel across the map.
    Vector3 centre = lightView.MultiplyPoint(view.eye + view.forward * half);
    centre.x = std::round(centre.x / frame.texelMetres) * frame.texelMetres;
    centre.y = std::round(centre.y / frame.texelMetres) * frame.texelMetres;
    frame.centre = Matrix4::TRS(Vector3::Zero(), rotation, Vector3::One()).MultiplyPoint(centre);
    const float r = frame.radius;
    frame.lightViewProjection =
        Matrix4::Orthographic(centre.x - r, centre.x + r, centre.y - r, centre.y + r,
                              centre.z - r - kCasterMargin, centre.z + r) *
        lightView;
    return frame;
}

ShadowMap::~ShadowMap() {
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (texture_) gl_.DeleteTextures(1, &texture_);
}

bool ShadowMap::BeginCasters(int size) {
    if (broken_ || size <= 0) return false;
    if (size != size_) {
        if (!texture_) gl_.GenTextures(1, &texture_);
        if (!framebuffer_) gl_.GenFramebuffers(1, &framebuffer_);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_INT, nullptr);
        SetShadowSampling(gl_, texture_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        const GLenum none = GL_NONE;
        gl_.DrawBuffers(1, &none);
        gl_.ReadBuffer(GL_NONE);
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            broken_ = true;  // drawn without shadows from now on
            return false;
        }
        size_ = size;
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.Viewport(0, 0, size, size);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled bias: steep faces need more to keep from shadowing themselves (acne),
    // but a little, so shadows stay on their casters' feet.
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(1.5f, 2.0f);
    return true;
}

void ShadowMap::EndCasters() {
    gl_.Disable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(0, 0);
}

}  // namespace platform::gfx
