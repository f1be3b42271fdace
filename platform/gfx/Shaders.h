#pragma once
// The GLSL of the renderer's programs, written to the subset OpenGL ES 3.0 shares with
// OpenGL 3.3 core: each is compiled after a version line (and default precision) that
// GlDevice picks for the context.

namespace platform::gfx::shaders {

// Lit meshes: diffuse light from one sun over an ambient floor (a face turned to the sun
// shows its colour exactly), then, each only when its uniform turns it on, the sun's shadow
// map (filtered compares), a Blinn-Phong highlight and distance fog.
extern const char* const kLitVertex;
extern const char* const kLitFragment;

// Coloured, textured triangles built on the CPU (sprites, lines, particles, the UI).
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;

// The depth of casters as the sun sees them; nothing else is written.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;

// A full-screen triangle (no vertex buffer: gl_VertexID) at the far plane.
extern const char* const kFullScreenVertex;
// The sky behind everything: the horizon colour up to the zenith colour by view elevation.
extern const char* const kSkyFragment;
// Smooths stair-stepped edges of a finished frame by local contrast (no multisampling).
extern const char* const kEdgeSmoothFragment;

}  // namespace platform::gfx::shaders
