#pragma once
// The sun's shadow map: a depth texture drawn from the sun over the part of the world a
// camera sees up to a shadow distance, and the light transform the lit program looks it up
// with. The covered box is the sphere around that part of the view, so its size does not
// change as the camera turns, and it moves in whole texels, so shadow edges stay still
// while the camera moves.

#include "platform/gfx/GlApi.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Vector3.h"

namespace platform::gfx {

struct ShadowView {
    Vector3 eye;
    Vector3 forward;         // unit
    float fieldOfView = 60;  // vertical, degrees
    float aspect = 1;
    float distance = 50;  // how far from the eye shadows reach
};

// Where the sun's box sits for a view: world to the map's clip space, and the metres one
// texel covers.
struct ShadowFrame {
    Matrix4 lightViewProjection;
    Vector3 centre;
    float radius = 0;
    float texelMetres = 0;
};

// Fits the box for `view` with the sun in direction `toSun` (unit) at `size` texels.
ShadowFrame FitShadowFrame(const ShadowView& view, Vector3 toSun, int size);

class ShadowMap {
public:
    explicit ShadowMap(const GlApi& gl) : gl_(gl) {}
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Binds the map's framebuffer at `size` texels (made or remade when the size changes),
    // clears it and sets the viewport and the depth bias for drawing casters. False when the
    // context cannot make a depth framebuffer.
    bool BeginCasters(int size);
    // Puts back the normal depth state.
    void EndCasters();

    GLuint Texture() const { return texture_; }
    int Size() const { return size_; }

private:
    const GlApi& gl_;
    GLuint texture_ = 0, framebuffer_ = 0;
    int size_ = 0;
    bool broken_ = false;
};

}  // namespace platform::gfx
