/*
 * Draws lit meshes, shadow depth, full-screen passes and streamed triangles through the loaded GL
 * functions. Init builds the programs and shared buffers and must succeed first. Each Begin method
 * flushes the pending triangles and selects a program, and the draw calls that follow set just
 * their own uniforms. Streamed triangles collect in pending_ until the texture changes, the buffer
 * fills or another pass starts. Textures and meshes are uploaded on first use, cached by address,
 * and dropped once a weak reference shows that their owner is gone.
 */
#include "platform/gfx/GlDevice.h"

#include <algorithm>
#include <cstddef>

#include "platform/gfx/PrimitiveGeometry.h"
#include "platform/gfx/Shaders.h"

namespace platform::gfx {

namespace {

// GLSL 330 core written so that swapping this first line for "#version 300 es" is all an
// OpenGL ES 3.0 build needs (precision qualifiers are accepted and ignored by 330).
#ifdef __EMSCRIPTEN__
// WebGL 2. Phones' mediump is 16-bit: world positions and UVs need highp.
constexpr const char* kVersion = "#version 300 es\nprecision highp float;\n";
#else
// Handed to the compiler as the first source string, because #version must come before everything
// else in a shader.
constexpr const char* kVersion = "#version 330 core\nprecision mediump float;\n";
#endif

constexpr size_t kStreamVertices = 16384;  // per draw call; batches split on whole triangles

// Returns 0 on failure, with nothing left to delete. GL joins the two source strings; the null
// length array says that both end in a NUL. The log is cut to 511 characters, and its line breaks
// become spaces to keep the error on one line.
GLuint Compile(const GlApi& gl, GLenum kind, const char* body, std::string* error) {
    const GLuint shader = gl.CreateShader(kind);
    const char* sources[2] = {kVersion, body};
    gl.ShaderSource(shader, 2, sources, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::string text(log);
        for (char& c : text)
            if (c == '\n') c = ' ';
        if (error) *error = "a shader does not compile: " + text;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Makes a lookup return the result of a comparison instead of a depth: it passes where the
// reference is less than or equal to the stored depth. With linear filtering the hardware may
// blend neighbouring results. The texture stays bound on the active unit.
void SetShadowSampling(const GlApi& gl, GLuint depthTexture) {
    gl.BindTexture(GL_TEXTURE_2D, depthTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Without ready_ the GL functions may still be null, so nothing is called. Otherwise the context
// must be current. Flush comes first because the pending triangles may use a texture that is
// deleted next. GL ignores deletes of name 0, so an Init that stopped halfway is freed by the same
// code.
GlDevice::~GlDevice() {
    if (!ready_) return;
    Flush();
    for (auto& [key, upload] : uploads_) gl_.DeleteTextures(1, &upload.id);
    gl_.DeleteTextures(1, &white_);
    gl_.DeleteTextures(1, &noShadow_);
    for (auto& [key, batch] : batches_) FreeBatch(batch);
    for (auto& p : primitives_) {
        gl_.DeleteVertexArrays(1, &p.vao);
        gl_.DeleteBuffers(1, &p.vertices);
        gl_.DeleteBuffers(1, &p.indices);
    }
    gl_.DeleteVertexArrays(1, &streamVao_);
    gl_.DeleteBuffers(1, &streamBuffer_);
    for (const Program* p : {&lit_, &unlit_, &depth_, &sky_, &edgeSmooth_})
        gl_.DeleteProgram(p->id);
}

// On a compile failure no program is made. On a link failure program.id stays set, and the
// destructor deletes it.
bool GlDevice::BuildProgram(Program& program, const char* vertex, const char* fragment,
                            std::string* error) {
    const GLuint vs = Compile(gl_, GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    const GLuint fs = Compile(gl_, GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        gl_.DeleteShader(vs);
        return false;
    }
    program.id = gl_.CreateProgram();
    gl_.AttachShader(program.id, vs);
    gl_.AttachShader(program.id, fs);
    gl_.LinkProgram(program.id);
    // The shaders are still attached, so GL just marks them here and frees them together with the
    // program.
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        gl_.GetProgramInfoLog(program.id, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader program does not link: ") + log;
        return false;
    }
    // A name that a program lacks gives location -1, and GL ignores uniform calls on -1. That lets
    // all programs share one struct and one list of lookups.
    program.transform = gl_.GetUniformLocation(program.id, "uTransform");
    program.model = gl_.GetUniformLocation(program.id, "uModel");
    program.normalMatrix = gl_.GetUniformLocation(program.id, "uNormalMatrix");
    program.color = gl_.GetUniformLocation(program.id, "uColor");
    program.texture = gl_.GetUniformLocation(program.id, "uTexture");
    program.toSun = gl_.GetUniformLocation(program.id, "uToSun");
    program.ambient = gl_.GetUniformLocation(program.id, "uAmbient");
    program.eye = gl_.GetUniformLocation(program.id, "uEye");
    program.specular = gl_.GetUniformLocation(program.id, "uSpecular");
    program.shininess = gl_.GetUniformLocation(program.id, "uShininess");
    program.shadowMap = gl_.GetUniformLocation(program.id, "uShadowMap");
    program.shadowFilter = gl_.GetUniformLocation(program.id, "uShadowFilter");
    program.shadowTexel = gl_.GetUniformLocation(program.id, "uShadowTexel");
    program.lightTransform = gl_.GetUniformLocation(program.id, "uLightTransform");
    program.normalOffset = gl_.GetUniformLocation(program.id, "uNormalOffset");
    program.fogColor = gl_.GetUniformLocation(program.id, "uFogColor");
    program.fog = gl_.GetUniformLocation(program.id, "uFog");
    program.horizon = gl_.GetUniformLocation(program.id, "uHorizon");
    program.zenith = gl_.GetUniformLocation(program.id, "uZenith");
    program.inverseViewProjection = gl_.GetUniformLocation(program.id, "uInverseViewProjection");
    program.texel = gl_.GetUniformLocation(program.id, "uTexel");
    // Uniform1i writes to the program in use, so this one must be selected before its samplers are
    // assigned.
    gl_.UseProgram(program.id);
    gl_.Uniform1i(program.texture, 0);
    gl_.Uniform1i(program.shadowMap, 1);  // the main texture stays on unit 0
    return true;
}

// The entry points are loaded first, as everything after calls through them. When a later step
// fails, what exists so far stays for the destructor to free.
bool GlDevice::Init(void* (*getProc)(const char*), std::string* error) {
    if (!gl_.Load(getProc, error)) return false;
    // GetString returns null when no context is current, which the loader alone might not reveal.
    const char* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
    if (!version) {
        if (error) *error = "no GL context is current";
        return false;
    }
    // Programs and buffers exist from here on; the destructor frees them whatever follows.
    ready_ = true;
    if (!BuildProgram(lit_, shaders::kLitVertex, shaders::kLitFragment, error) ||
        !BuildProgram(unlit_, shaders::kUnlitVertex, shaders::kUnlitFragment, error) ||
        !BuildProgram(depth_, shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !BuildProgram(sky_, shaders::kFullScreenVertex, shaders::kSkyFragment, error) ||
        !BuildProgram(edgeSmooth_, shaders::kFullScreenVertex, shaders::kEdgeSmoothFragment, error))
        return false;

    // The loop index is the PrimitiveType value, so geometry_ and primitives_ can both be indexed
    // by type. The geometry is kept in main memory as well, because BuildBatch copies vertices
    // from it.
    geometry_.reserve(6);
    for (int type = 0; type < 6; ++type) {
        geometry_.push_back(BuildPrimitive(static_cast<PrimitiveType>(type)));
        const PrimitiveGeometry& geometry = geometry_.back();
        PrimitiveBuffers& p = primitives_[type];
        gl_.GenVertexArrays(1, &p.vao);
        gl_.GenBuffers(1, &p.vertices);
        gl_.GenBuffers(1, &p.indices);
        gl_.BindVertexArray(p.vao);
        gl_.BindBuffer(GL_ARRAY_BUFFER, p.vertices);
        gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry.vertices.size() * sizeof(MeshVertex)),
                       geometry.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding is recorded in the bound vertex array, so this must follow
        // BindVertexArray. DrawElements then finds the indices through the vertex array alone.
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       GLsizeiptr(geometry.indices.size() * sizeof(uint16_t)),
                       geometry.indices.data(), GL_STATIC_DRAW);
        const auto stride = GLsizei(sizeof(MeshVertex));
        // Locations 0, 1 and 2 are position, normal and texture coordinate. Location 3, the
        // colour, is not enabled here, so these shapes read the constant white set further down.
        gl_.EnableVertexAttribArray(0);
        gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        gl_.EnableVertexAttribArray(1);
        gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        gl_.EnableVertexAttribArray(2);
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        p.indexCount = GLsizei(geometry.indices.size());
    }

    gl_.GenVertexArrays(1, &streamVao_);
    gl_.GenBuffers(1, &streamBuffer_);
    gl_.BindVertexArray(streamVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // Reserves storage without filling it. Flush overwrites it from the start, and Triangles keeps
    // pending_ within this size.
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kStreamVertices * sizeof(StreamVertex)), nullptr,
                   GL_DYNAMIC_DRAW);
    // The streamed layout differs from the mesh layout: location 1 is the texture coordinate and
    // location 2 the colour, as there is no normal.
    const auto stride = GLsizei(sizeof(StreamVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(StreamVertex, x)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(StreamVertex, u)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(StreamVertex, r)));
    // Unbound so that later attribute or index buffer calls cannot change this vertex array by
    // accident.
    gl_.BindVertexArray(0);
    pending_.reserve(kStreamVertices);
    // What the lit program's colour attribute reads where no array feeds it.
    gl_.VertexAttrib4f(3, 1, 1, 1, 1);
    batches_.reserve(256);

    // TextureOf returns this texture for a null or empty Texture, so each draw has something to
    // sample.
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &white_);
    gl_.BindTexture(GL_TEXTURE_2D, white_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A 1 x 1 depth texture for the shadow sampler when a view has no shadow map.
    gl_.GenTextures(1, &noShadow_);
    gl_.BindTexture(GL_TEXTURE_2D, noShadow_);
    // All bits set is depth 1.0, the farthest value, so the less-or-equal comparison passes for
    // any reference in range.
    const uint32_t farDepth = 0xFFFFFFFFu;
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, &farDepth);
    SetShadowSampling(gl_, noShadow_);
    uploads_.reserve(256);
    return true;
}

// --- Textures ------------------------------------------------------------------------------

void GlDevice::UploadPixels(Upload& upload, const Texture& texture) {
    gl_.BindTexture(GL_TEXTURE_2D, upload.id);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of a Texture is its top row and goes in first, so texture coordinate v = 0 is the
    // top of the image: the drawing code maps sprite rectangles (y up) accordingly.
    if (upload.width == texture.Width() && upload.height == texture.Height()) {
        // The size is unchanged, so the pixels are replaced in the existing storage; a new size
        // takes the other branch and allocates again.
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.Width(), texture.Height(), GL_RGBA,
                          GL_UNSIGNED_BYTE, texture.Pixels().data());
    } else {
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, texture.Pixels().data());
        upload.width = texture.Width();
        upload.height = texture.Height();
    }
    // TextureOf compares this with the texture's current version and uploads again when they
    // differ.
    upload.version = texture.Version();
}

// Gives the GL name for a texture, uploading it when it is new or its version has changed. The map
// is keyed by raw address, and the weak `source` tells whether that address still belongs to the
// same object.
GLuint GlDevice::TextureOf(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0) return white_;
    auto it = uploads_.find(texture.get());
    if (it != uploads_.end() && it->second.source.expired()) {
        // The address was freed and reused by a new texture: start over.
        gl_.DeleteTextures(1, &it->second.id);
        uploads_.erase(it);
        it = uploads_.end();
    }
    if (it == uploads_.end()) {
        Upload fresh;
        fresh.source = texture;
        gl_.GenTextures(1, &fresh.id);
        gl_.BindTexture(GL_TEXTURE_2D, fresh.id);
        // GL's default minifying filter expects mipmaps, and none are uploaded. Without this
        // setting the texture would be incomplete and could not be sampled properly.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Stored before the upload, since UploadPixels writes the size and version into the entry
        // it is given.
        it = uploads_.emplace(texture.get(), std::move(fresh)).first;
        UploadPixels(it->second, *texture);
    } else if (it->second.version != texture->Version()) {
        Flush();  // a pending batch may still sample the old pixels
        UploadPixels(it->second, *texture);
    }
    return it->second.id;
}

// Frees the GL objects of textures and meshes that no longer exist. After a sweep the next 600
// calls just count down, and the one after them sweeps again.
void GlDevice::SweepTextures() {
    if (sweepCountdown_-- > 0) return;
    sweepCountdown_ = 600;
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.source.expired()) {
            gl_.DeleteTextures(1, &it->second.id);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = batches_.begin(); it != batches_.end();) {
        if (it->second.source.expired()) {
            FreeBatch(it->second);
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- Mesh batches --------------------------------------------------------------------------

namespace {

// Twelve floats, 48 bytes when a float has four. The part's colour is stored in each vertex, so
// parts of different colours can share one draw call.
struct BatchVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// The margin below 1 lets an alpha such as 0.9995, off by rounding, still count as opaque.
bool IsSolid(const MeshPart& part) {
    return part.color.a >= 0.999f;
}

}  // namespace

// Resetting the struct zeroes the counts and names, so the batch draws nothing and a second call
// deletes nothing.
void GlDevice::FreeBatch(MeshBatch& batch) {
    gl_.DeleteVertexArrays(1, &batch.vao);
    gl_.DeleteBuffers(1, &batch.vertices);
    gl_.DeleteBuffers(1, &batch.indices);
    batch = {};
}

// Merges a mesh's parts into one vertex and one index buffer, with each part's transform already
// applied. Expects an empty batch, because the counting below starts from solidCount 0.
void GlDevice::BuildBatch(MeshBatch& batch, const Mesh& mesh) {
    std::vector<BatchVertex> vertices;
    std::vector<uint32_t> indices;
    // Solid parts go in first and translucent ones after, so each group is one run of indices.
    // With 36 solid and 12 translucent indices, the first pass stores 36 - 0 = 36 and the second
    // 48 - 36 = 12.
    for (bool solid : {true, false}) {
        for (const MeshPart& part : mesh.Parts()) {
            if (IsSolid(part) != solid) continue;
            const PrimitiveGeometry& g = geometry_[static_cast<size_t>(part.primitive)];
            const Matrix4 place = Matrix4::TRS(part.position, part.rotation, part.scale);
            // Normals through the inverse transpose, as the lit program does for a lone part;
            // not normalised here, so they interpolate as they would there.
            const Matrix4 inverse = place.Inverse();
            // The part's indices start at 0, so they are shifted by the vertices already present:
            // after 24 vertices, index 3 becomes 27. They are 32-bit because a merged mesh can
            // pass 65535 vertices.
            const auto first = uint32_t(vertices.size());
            for (const MeshVertex& v : g.vertices) {
                const Vector3 p =
                    place.MultiplyPoint({v.position[0], v.position[1], v.position[2]});
                const float* n = v.normal;
                Vector3 normal;
                // Reading the inverse by columns applies its transpose. For scale (2, 1, 1) the
                // normal (1, 1, 0) becomes (0.5, 1, 0), which stays perpendicular to the stretched
                // surface.
                normal.x = inverse(0, 0) * n[0] + inverse(1, 0) * n[1] + inverse(2, 0) * n[2];
                normal.y = inverse(0, 1) * n[0] + inverse(1, 1) * n[1] + inverse(2, 1) * n[2];
                normal.z = inverse(0, 2) * n[0] + inverse(1, 2) * n[1] + inverse(2, 2) * n[2];
                vertices.push_back({{p.x, p.y, p.z},
                                    {normal.x, normal.y, normal.z},
                                    {v.uv[0], v.uv[1]},
                                    {part.color.r, part.color.g, part.color.b, part.color.a}});
            }
            for (uint16_t i : g.indices) indices.push_back(first + i);
        }
        (solid ? batch.solidCount : batch.translucentCount) =
            GLsizei(indices.size()) - batch.solidCount;
    }
    gl_.GenVertexArrays(1, &batch.vao);
    gl_.GenBuffers(1, &batch.vertices);
    gl_.GenBuffers(1, &batch.indices);
    gl_.BindVertexArray(batch.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, batch.vertices);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BatchVertex)),
                   vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(BatchVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
    // Here location 3 is fed from the buffer, unlike in the primitives' vertex arrays, so the lit
    // program draws both kinds unchanged.
    gl_.EnableVertexAttribArray(3);
    gl_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    gl_.BindVertexArray(0);
}

// The mesh must not be null. Its parts are read once, when the batch is built; no version is
// compared as it is for textures.
const GlDevice::MeshBatch& GlDevice::BatchOf(const std::shared_ptr<Mesh>& mesh) {
    auto it = batches_.find(mesh.get());
    if (it != batches_.end() && it->second.source.expired()) {
        // The address was freed and reused by a new mesh: start over.
        FreeBatch(it->second);
        batches_.erase(it);
        it = batches_.end();
    }
    if (it == batches_.end()) {
        it = batches_.emplace(mesh.get(), MeshBatch{}).first;
        BuildBatch(it->second, *mesh);
        it->second.source = mesh;
    }
    return it->second;
}

// Relies on BeginMeshes having selected the lit program and texture unit 0. The two groups are
// drawn by separate calls, so the caller decides when the translucent parts follow.
void GlDevice::DrawBatch(const MeshBatch& batch, bool translucentParts, const Matrix4& model,
                         Color tint, GLuint texture) {
    const GLsizei count = translucentParts ? batch.translucentCount : batch.solidCount;
    if (count == 0) return;
    const Matrix4 inverse = model.Inverse();
    gl_.UniformMatrix4fv(lit_.model, 1, GL_FALSE, model.Data());
    // GL_TRUE makes GL transpose the inverse on upload, which gives the inverse transpose that
    // normals need.
    gl_.UniformMatrix4fv(lit_.normalMatrix, 1, GL_TRUE, inverse.Data());
    gl_.Uniform4f(lit_.color, tint.r, tint.g, tint.b, tint.a);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.BindVertexArray(batch.vao);
    // The translucent indices start right after the solid ones. DrawElements takes the offset in
    // bytes: 36 solid indices give 36 * 4 = 144.
    const size_t first = translucentParts ? size_t(batch.solidCount) : 0;
    gl_.DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(first * sizeof(uint32_t)));
}

// Draws the solid range alone, so translucent parts leave no depth and cast no shadow. BeginDepth
// must have selected the depth program.
void GlDevice::DrawBatchDepth(const MeshBatch& batch, const Matrix4& model) {
    if (batch.solidCount == 0) return;
    gl_.UniformMatrix4fv(depth_.model, 1, GL_FALSE, model.Data());
    gl_.BindVertexArray(batch.vao);
    gl_.DrawElements(GL_TRIANGLES, batch.solidCount, GL_UNSIGNED_INT, nullptr);
}

// --- Lit meshes ----------------------------------------------------------------------------

void GlDevice::BeginMeshes(const Matrix4& viewProjection, const MeshLighting& l) {
    // Pending triangles go out before the lit program is selected; flushing later would replace
    // that program in the middle of the pass.
    Flush();
    viewProjection_ = viewProjection;
    gl_.UseProgram(lit_.id);
    gl_.UniformMatrix4fv(lit_.transform, 1, GL_FALSE, viewProjection.Data());
    gl_.Uniform3f(lit_.toSun, l.toSun.x, l.toSun.y, l.toSun.z);
    gl_.Uniform1f(lit_.ambient, l.ambient);
    gl_.Uniform3f(lit_.eye, l.eye.x, l.eye.y, l.eye.z);
    gl_.Uniform1f(lit_.specular, l.specular);
    gl_.Uniform1f(lit_.shininess, l.shininess);
    // Without a shadow map the filter is -1 and the normal offset 0, together with the 1 x 1
    // texture bound below.
    gl_.Uniform1i(lit_.shadowFilter, l.shadowMap ? l.shadowFilterRadius : -1);
    gl_.Uniform2f(lit_.shadowTexel, l.shadowTexel, l.shadowTexel);
    gl_.UniformMatrix4fv(lit_.lightTransform, 1, GL_FALSE, l.lightTransform.Data());
    gl_.Uniform1f(lit_.normalOffset, l.shadowMap ? l.normalOffset : 0.0f);
    gl_.Uniform3f(lit_.fogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b);
    gl_.Uniform2f(lit_.fog, l.fogStart, l.fogEnd);
    // A sampler2DShadow must always see a depth texture with compare mode; without shadows
    // the shader never samples it, but the unit still needs one bound.
    gl_.ActiveTexture(GL_TEXTURE1);
    gl_.BindTexture(GL_TEXTURE_2D, l.shadowMap ? l.shadowMap : noShadow_);
    // Back to unit 0, because the draw calls bind their texture to whichever unit is active.
    gl_.ActiveTexture(GL_TEXTURE0);
}

// Sets the light's transform once for the pass; DrawDepth and DrawBatchDepth then change the model
// matrix alone.
void GlDevice::BeginDepth(const Matrix4& lightViewProjection) {
    Flush();
    gl_.UseProgram(depth_.id);
    gl_.UniformMatrix4fv(depth_.transform, 1, GL_FALSE, lightViewProjection.Data());
}

// The primitives' indices are 16-bit, unlike the 32-bit ones of a batch, so the two draws need
// different index types.
void GlDevice::DrawDepth(PrimitiveType type, const Matrix4& model) {
    const PrimitiveBuffers& p = primitives_[static_cast<int>(type)];
    gl_.UniformMatrix4fv(depth_.model, 1, GL_FALSE, model.Data());
    gl_.BindVertexArray(p.vao);
    gl_.DrawElements(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// --- Full-screen passes --------------------------------------------------------------------

void GlDevice::DrawSky(const Matrix4& inverseViewProjection, Vector3 eye, Color horizon,
                       Color zenith) {
    Flush();
    gl_.UseProgram(sky_.id);
    gl_.UniformMatrix4fv(sky_.inverseViewProjection, 1, GL_FALSE, inverseViewProjection.Data());
    gl_.Uniform3f(sky_.eye, eye.x, eye.y, eye.z);
    gl_.Uniform3f(sky_.horizon, horizon.r, horizon.g, horizon.b);
    gl_.Uniform3f(sky_.zenith, zenith.r, zenith.g, zenith.b);
    // A core profile draws nothing without a bound vertex array, so the stream's is used for this
    // one triangle.
    gl_.BindVertexArray(streamVao_);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws into whichever framebuffer is bound, which must not be the one that `texture` is attached
// to. Width and height must be above zero; AntialiasTarget::Begin rejects other sizes. For 1280 x
// 720 one texel is 1/1280 by 1/720.
void GlDevice::DrawEdgeSmoothed(GLuint texture, int width, int height) {
    Flush();
    gl_.UseProgram(edgeSmooth_.id);
    gl_.Uniform2f(edgeSmooth_.texel, 1.0f / float(width), 1.0f / float(height));
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.BindVertexArray(streamVao_);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws one untinted shape under the state set by BeginMeshes, with its colour passed as a uniform
// rather than per vertex.
void GlDevice::DrawPrimitive(PrimitiveType type, const Matrix4& model, Color color,
                             GLuint texture) {
    const PrimitiveBuffers& p = primitives_[static_cast<int>(type)];
    // Normals go through the inverse transpose, so squashed shapes keep upright normals;
    // OpenGL ES 3.0 allows the transpose flag here too.
    const Matrix4 inverse = model.Inverse();
    gl_.UniformMatrix4fv(lit_.model, 1, GL_FALSE, model.Data());
    gl_.UniformMatrix4fv(lit_.normalMatrix, 1, GL_TRUE, inverse.Data());
    gl_.Uniform4f(lit_.color, color.r, color.g, color.b, color.a);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.BindVertexArray(p.vao);
    gl_.DrawElements(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// --- Streamed triangles --------------------------------------------------------------------

void GlDevice::BeginStream(const Matrix4& transform) {
    // What is pending was meant for the previous transform, so it must be drawn before the uniform
    // changes.
    Flush();
    streamTransform_ = transform;
    gl_.UseProgram(unlit_.id);
    gl_.UniformMatrix4fv(unlit_.transform, 1, GL_FALSE, transform.Data());
    gl_.ActiveTexture(GL_TEXTURE0);
}

// Expects whole triangles, so a vertex count divisible by 3. One batch has one texture, so a
// different texture first draws what is pending.
void GlDevice::Triangles(GLuint texture, std::span<const StreamVertex> vertices) {
    if (texture != pendingTexture_) Flush();
    pendingTexture_ = texture;
    for (size_t done = 0; done < vertices.size();) {
        if (pending_.size() + 3 > kStreamVertices) {
            Flush();
            pendingTexture_ = texture;
        }
        // Rounded down to whole triangles, so none is split between two draws. An empty buffer
        // takes 16384 / 3 * 3 = 16383 vertices; with 16380 pending there is room for 3 more.
        const size_t room = (kStreamVertices - pending_.size()) / 3 * 3;
        const size_t take = std::min(room, vertices.size() - done);
        pending_.insert(pending_.end(), vertices.begin() + done, vertices.begin() + done + take);
        done += take;
    }
}

// The corners must go round the outline in order, since the two triangles share the diagonal from
// a to c.
void GlDevice::Quad(GLuint texture, const StreamVertex& a, const StreamVertex& b,
                    const StreamVertex& c, const StreamVertex& d) {
    const StreamVertex triangles[6] = {a, b, c, a, c, d};
    Triangles(texture, triangles);
}

// Draws the pending triangles and leaves the unlit program, their texture and the stream's vertex
// array bound. Callers therefore flush before they set their own state. With nothing pending it
// changes no state at all.
void GlDevice::Flush() {
    if (pending_.empty()) return;
    gl_.UseProgram(unlit_.id);
    gl_.BindTexture(GL_TEXTURE_2D, pendingTexture_);
    gl_.BindVertexArray(streamVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // GL keeps the order of commands, so earlier draws from this buffer still see their old
    // contents although it is overwritten from offset 0.
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(pending_.size() * sizeof(StreamVertex)),
                      pending_.data());
    gl_.DrawArrays(GL_TRIANGLES, 0, GLsizei(pending_.size()));
    // clear() keeps the capacity reserved in Init, so later batches need no new allocation.
    pending_.clear();
}

}  // namespace platform::gfx
