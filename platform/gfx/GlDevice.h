#pragma once
// What every drawing pass shares on one GL context: the entry points, the shader programs
// (lit meshes; unlit coloured and textured triangles; caster depth for the sun's shadow map;
// the sky; the edge-smoothing post pass), the uploaded primitive meshes and compound models'
// batches, a white texture, the texture uploads of the platform's textures and a vertex
// stream for everything built on the CPU each frame (sprites, lines, particles, the UI).
//
// The stream batches triangles until the texture or the transform changes, so a HUD of
// plain panels costs a few draw calls. Nothing allocates once the caches are warm.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GlApi.h"
#include "platform/gfx/PrimitiveGeometry.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform::gfx {

// One vertex of the stream: position, texture coordinate, colour (multiplied with the texel).
struct StreamVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// How the lit program lights a view. Features off by default: diffuse over ambient only.
struct MeshLighting {
    Vector3 toSun{0, 1, 0};  // unit
    float ambient = 0.45f;
    Vector3 eye;
    float specular = 0;  // strength of the sun's highlight; 0 for none
    float shininess = 32;
    GLuint shadowMap = 0;        // a depth texture with compare mode, or 0 for no shadows
    int shadowFilterRadius = 0;  // 0: one bilinear compare; 1: four
    Matrix4 lightTransform;      // world to the shadow map's clip space
    float shadowTexel = 0;       // one texel in map coordinates (1 / size)
    float normalOffset = 0;      // metres along the normal for the shadow lookup
    Color fogColor;
    float fogStart = 0, fogEnd = 0;  // end <= start: no fog
};

// Linear-filtered depth compares on `depthTexture` (GL_LEQUAL), edges clamped: what the lit
// program's shadow sampler needs.
void SetShadowSampling(const GlApi& gl, GLuint depthTexture);

class GlDevice {
public:
    GlDevice() = default;
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Loads the entry points, builds the programs and the primitive meshes. False with a
    // one-line reason on failure.
    bool Init(void* (*getProc)(const char*), std::string* error);
    const GlApi& Gl() const { return gl_; }

    // --- Textures ----------------------------------------------------------------------
    // The GL texture of `texture`, uploaded on first use and again when its pixels change;
    // the white texture for null.
    GLuint TextureOf(const std::shared_ptr<Texture>& texture);
    GLuint WhiteTexture() const { return white_; }
    // Forgets uploads whose texture is gone (call once a frame; it works every few seconds).
    void SweepTextures();

    // --- Lit meshes --------------------------------------------------------------------
    // Binds the lit program for a view.
    void BeginMeshes(const Matrix4& viewProjection, const MeshLighting& lighting);
    void DrawPrimitive(PrimitiveType type, const Matrix4& model, Color color, GLuint texture);
    // A compound mesh's parts in one buffer, placed and coloured in the mesh's own space: its
    // solid parts (alpha at least 0.999) in part order, then its see-through ones. Built on
    // first use and kept while the mesh lives; one draw instead of one per part.
    struct MeshBatch;
    const MeshBatch& BatchOf(const std::shared_ptr<Mesh>& mesh);
    // The batch's solid or see-through parts, their colours times `tint`.
    void DrawBatch(const MeshBatch& batch, bool translucentParts, const Matrix4& model, Color tint,
                   GLuint texture);

    // --- Caster depth (into the bound shadow framebuffer) -------------------------------
    void BeginDepth(const Matrix4& lightViewProjection);
    void DrawDepth(PrimitiveType type, const Matrix4& model);
    // The batch's solid parts.
    void DrawBatchDepth(const MeshBatch& batch, const Matrix4& model);

    // --- Full-screen passes -------------------------------------------------------------
    // The sky over the whole viewport, without touching depth.
    void DrawSky(const Matrix4& inverseViewProjection, Vector3 eye, Color horizon, Color zenith);
    // `texture` (a finished frame of width x height) into the bound framebuffer, its edges
    // smoothed.
    void DrawEdgeSmoothed(GLuint texture, int width, int height);

    // --- Streamed triangles ------------------------------------------------------------
    // Starts (or changes) the transform of streamed vertices; flushes what is pending.
    void BeginStream(const Matrix4& transform);
    // Three vertices per triangle, all with `texture`.
    void Triangles(GLuint texture, std::span<const StreamVertex> vertices);
    // A quad from its four corners in order around it.
    void Quad(GLuint texture, const StreamVertex& a, const StreamVertex& b, const StreamVertex& c,
              const StreamVertex& d);
    void Flush();

    struct MeshBatch {
        std::weak_ptr<Mesh> source;
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei solidCount = 0, translucentCount = 0;  // indices
        bool HasTranslucent() const { return translucentCount > 0; }
    };

private:
    struct Program {
        GLuint id = 0;
        GLint transform = -1, model = -1, normalMatrix = -1, color = -1, texture = -1, toSun = -1,
              ambient = -1, eye = -1, specular = -1, shininess = -1, shadowMap = -1,
              shadowFilter = -1, shadowTexel = -1, lightTransform = -1, normalOffset = -1,
              fogColor = -1, fog = -1, horizon = -1, zenith = -1, inverseViewProjection = -1,
              texel = -1;
    };
    struct PrimitiveBuffers {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Upload {
        std::weak_ptr<Texture> source;
        GLuint id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
    };

    bool BuildProgram(Program& program, const char* vertex, const char* fragment,
                      std::string* error);
    void UploadPixels(Upload& upload, const Texture& texture);
    void BuildBatch(MeshBatch& batch, const Mesh& mesh);
    void FreeBatch(MeshBatch& batch);

    GlApi gl_;
    bool ready_ = false;
    Program lit_, unlit_, depth_, sky_, edgeSmooth_;
    PrimitiveBuffers primitives_[6];
    std::vector<PrimitiveGeometry> geometry_;  // the primitives on the CPU, for batches
    Matrix4 viewProjection_;
    GLuint white_ = 0, noShadow_ = 0;
    std::unordered_map<const Texture*, Upload> uploads_;
    std::unordered_map<const Mesh*, MeshBatch> batches_;
    uint32_t sweepCountdown_ = 0;

    GLuint streamVao_ = 0, streamBuffer_ = 0;
    std::vector<StreamVertex> pending_;
    GLuint pendingTexture_ = 0;
    Matrix4 streamTransform_;
};

}  // namespace platform::gfx
