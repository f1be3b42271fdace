/*
 * Holds the GLSL sources as plain strings, in vertex and fragment pairs whose in and out names
 * must agree. Lit meshes, unlit streamed quads and depth-only casters each have a vertex stage of
 * their own, while the sky and the edge smoothing read the vClip of the full-screen triangle. The
 * attribute locations and uniform names are a contract with the code that fills them. Edge
 * smoothing works on a finished picture and leaves a pixel alone when its local contrast is below
 * 0.05 or below an eighth of the brightest luma nearby.
 */
#include "platform/gfx/Shaders.h"

namespace platform::gfx::shaders {

// Goes through world space in two steps, because lighting, fog and the shadow lookup all need the
// world position. Only the lookup position is moved along the normal, never the drawn one.
// Dividing by the normal's length makes uNormalOffset a true distance even when the normal matrix
// scales: for a length of 2 and an offset of 0.075, the shift is still 0.075. A zero normal gets
// no shift, since inversesqrt(0) is undefined.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // a batched part's colour; white for a lone primitive
uniform highp mat4 uTransform;
uniform highp mat4 uModel;
uniform highp mat4 uNormalMatrix;
uniform highp mat4 uLightTransform;
uniform highp float uNormalOffset;
out highp vec3 vNormal;
out vec2 vUv;
out highp vec3 vWorld;
out highp vec4 vLight;
out vec4 vColor;
void main() {
    highp vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = mat3(uNormalMatrix) * aNormal;
    vUv = aUv;
    vColor = aColor;
    vWorld = world.xyz;
    // Looked up a little off the surface along its normal, so a face never shadows itself.
    highp float length2 = dot(vNormal, vNormal);
    highp vec3 offset = length2 > 0.0 ? vNormal * (uNormalOffset * inversesqrt(length2)) : vec3(0.0);
    vLight = uLightTransform * vec4(world.xyz + offset, 1.0);
    gl_Position = uTransform * world;
}
)";

// Ambient and sun add up to at most 1: with an ambient of 0.45, a face square to the sun gets 1,
// one at 60 degrees 0.725, and one in full shadow 0.45. Faces turned away skip the shadow lookup,
// as their diffuse share is 0 already. Points outside the map or past its depth count as lit; at
// 0.925 of the way to the border, a fully shadowed point is half lit. The highlight is added after
// the texture, so it stays white, and fog comes last, so it covers the highlight too. Alpha is
// left as it was.
const char* const kLitFragment = R"(
in highp vec3 vNormal;
in vec2 vUv;
in highp vec3 vWorld;
in highp vec4 vLight;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uToSun;
uniform float uAmbient;
uniform highp vec3 uEye;
uniform float uSpecular;      // 0: no highlight
uniform float uShininess;
uniform int uShadowFilter;    // -1: no shadows; 0: one bilinear compare; 1: four of them
uniform highp vec2 uShadowTexel;
uniform vec3 uFogColor;
uniform highp vec2 uFog;      // start and end distance; end <= start: no fog
out vec4 fragColor;

float SunVisible() {
    highp vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    highp vec2 edge = abs(p.xy * 2.0 - 1.0);
    if (max(edge.x, edge.y) >= 1.0 || p.z >= 1.0) return 1.0;
    // Filter 1: four bilinear compares half a texel apart, a 3 x 3 texel footprint.
    float sum = 0.0;
    float taps = 1.0;
    if (uShadowFilter == 0) {
        sum = texture(uShadowMap, p);
    } else {
        highp vec2 d = 0.5 * uShadowTexel;
        sum = texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), p.z));
        taps = 4.0;
    }
    // Fades out towards the border of the map instead of ending on a line.
    float fade = smoothstep(0.85, 1.0, max(edge.x, edge.y));
    return mix(sum / taps, 1.0, fade);
}

void main() {
    highp vec3 n = normalize(vNormal);
    float facing = dot(n, uToSun);
    float diffuse = max(facing, 0.0);
    float sun = (uShadowFilter >= 0 && facing > 0.0) ? SunVisible() : 1.0;
    float light = uAmbient + (1.0 - uAmbient) * diffuse * sun;
    vec4 c = uColor * vColor * texture(uTexture, vUv);
    vec3 rgb = c.rgb * light;
    if (uSpecular > 0.0 && facing > 0.0) {
        highp vec3 toEye = normalize(uEye - vWorld);
        highp vec3 halfway = normalize(uToSun + toEye);
        rgb += vec3(uSpecular * sun * pow(max(dot(n, halfway), 0.0), uShininess));
    }
    if (uFog.y > uFog.x) rgb = mix(rgb, uFogColor, smoothstep(uFog.x, uFog.y, distance(uEye, vWorld)));
    fragColor = vec4(rgb, c.a);
}
)";

// The locations follow the order of StreamVertex: position, texture coordinates, colour. There is
// no model matrix, so positions must already be in the space uTransform starts from.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform highp mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// With a plain white texture the vertex colour comes through unchanged, which is how lines and
// particles without a material are drawn.
const char* const kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Applies the matrices in the same order as kLitVertex, with the sun's view projection as
// uTransform. Casters are not moved along their normals; only the lookup in the lit shader is.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform highp mat4 uTransform;
uniform highp mat4 uModel;
void main() {
    gl_Position = uTransform * (uModel * vec4(aPosition, 1.0));
}
)";

// Empty because rasterising writes the depth by itself, and the shadow framebuffer has no colour
// buffer to fill.
const char* const kDepthFragment = R"(
void main() {}
)";

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
// clip square without a diagonal seam. With z and w both 1 its depth is exactly 1, so under
// GL_LEQUAL it shows only where nothing nearer was written.
const char* const kFullScreenVertex = R"(
out highp vec2 vClip;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vClip = corner;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Takes each pixel back to a point on the far plane and uses the direction from the eye to it. The
// square root makes the colour change fastest near the horizon: a direction with y = 0.25, about
// 14.5 degrees up, is already halfway to the zenith. Anything below the horizon keeps the horizon
// colour.
const char* const kSkyFragment = R"(
in highp vec2 vClip;
uniform highp mat4 uInverseViewProjection;
uniform highp vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    highp vec4 far = uInverseViewProjection * vec4(vClip, 1.0, 1.0);
    highp vec3 direction = normalize(far.xyz / far.w - uEye);
    float up = clamp(direction.y, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uZenith, sqrt(up)), 1.0);
}
)";

// Luma edges: where the contrast around a pixel is high, blend it with its neighbours along
// the edge (across the gradient), as far as the contrast asks.
const char* const kEdgeSmoothFragment = R"(
in highp vec2 vClip;
uniform sampler2D uTexture;
uniform highp vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    highp vec2 uv = vClip * 0.5 + 0.5;
    vec3 m = texture(uTexture, uv).rgb;
    float lm = Luma(m);
    float ln = Luma(texture(uTexture, uv + vec2(0.0, uTexel.y)).rgb);
    float ls = Luma(texture(uTexture, uv - vec2(0.0, uTexel.y)).rgb);
    float le = Luma(texture(uTexture, uv + vec2(uTexel.x, 0.0)).rgb);
    float lw = Luma(texture(uTexture, uv - vec2(uTexel.x, 0.0)).rgb);
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    float contrast = hi - lo;
    if (contrast < max(0.05, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    highp vec2 gradient = vec2(abs(le - lw), abs(ln - ls));
    // Sample along the edge: perpendicular to the stronger gradient.
    highp vec2 along = gradient.x > gradient.y ? vec2(0.0, uTexel.y) : vec2(uTexel.x, 0.0);
    highp vec2 across = gradient.x > gradient.y ? vec2(uTexel.x * 0.5, 0.0) : vec2(0.0, uTexel.y * 0.5);
    float strength = clamp(contrast / max(hi, 1e-3), 0.0, 1.0);
    vec3 blurred = 0.25 * (texture(uTexture, uv + along + across).rgb +
                           texture(uTexture, uv - along + across).rgb +
                           texture(uTexture, uv + along - across).rgb +
                           texture(uTexture, uv - along - across).rgb);
    fragColor = vec4(mix(m, blurred, 0.75 * strength), 1.0);
}
)";

}  // namespace platform::gfx::shaders
