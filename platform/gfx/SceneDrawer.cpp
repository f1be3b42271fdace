/*
 * Draws the world's renderers for every camera from flat lists. Draw sorts the cameras, clears the
 * target, fills the lists once through Gather and then runs DrawView per camera, which culls those
 * same lists for its own eye. Within a view the order matters: shadow casters go into their own
 * framebuffer, solid meshes follow with depth writes on, then, with depth writes off, the sky,
 * translucent meshes and the quads of sprites, lines and particles. The depth mask, the bound
 * framebuffer and the device's current drawing mode are shared state, so each step must leave them
 * as the next one expects.
 */
#include "platform/gfx/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/SpriteCoordinates.h"
#include "platform/gfx/ViewCulling.h"

namespace platform::gfx {

namespace {

// White leaves the other colour unchanged. Alphas multiply as well: a part of alpha 0.5 under a
// tint of alpha 0.5 comes out at 0.25.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

StreamVertex At(Vector3 p, float u, float v, Color c) {
    return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
}

// A renderer without a material gets white, the neutral factor in Multiply, so its own colours
// come through untouched.
Color MaterialColor(const Renderer& renderer) {
    const Material* material = renderer.material.get();
    return material ? material->Color() : Color::White();
}

// Picks the list a mesh goes into, by its material alone and not by its parts. DrawMesh and
// DrawCasters split parts at the same 0.999, so the limits have to move together. Alpha 254/255,
// about 0.996, is see-through; a rounding error just below 1 is not.
bool IsTranslucent(const MeshRenderer& renderer) {
    return MaterialColor(renderer).a < 0.999f;
}

// The camera's mask and per-layer distance at `distance`. Nearness is left to the GPU's near
// plane, which cuts per pixel: an object whose origin is just behind the camera may still
// reach into view.
bool Culled(const Camera& camera, const SceneObject& object, float distance) {
    return !camera.Draws(object.Layer(), std::max(distance, camera.nearClip));
}

// Measures from the object's position. For a LineRenderer the compiler prefers the non-template
// overload below because its parameters match exactly; if that signature changed, lines could
// silently fall back to this one.
template <class T>
bool Culled(const Camera& camera, const T& component, Vector3 eye) {
    const SceneObject& object = component.GameObject();
    return Culled(camera, object, Vector3::Distance(eye, object.GetTransform().Position()));
}

// A line is as near as its nearest point: a route line starts at the player's feet.
bool Culled(const Camera& camera, const LineRenderer& line, Vector3 eye) {
    const SceneObject& object = line.GameObject();
    const Matrix4 world = object.GetTransform().LocalToWorld();
    // Close to the largest float, so the first point replaces it. A line without points keeps it,
    // and DrawLine draws nothing for fewer than two points anyway.
    float nearest = 3.4e38f;
    for (Vector3 p : line.Positions())
        nearest = std::min(nearest,
                           Vector3::Distance(eye, line.useWorldSpace ? p : world.MultiplyPoint(p)));
    return Culled(camera, object, nearest);
}

// How far a mesh can reach from its object's position: its bounds' farthest corner under the
// object's largest scale.
float Reach(const Mesh& mesh, const Matrix4& world) {
    const MeshBounds& b = mesh.Bounds();
    const float corner = std::max(b.min.Magnitude(), b.max.Magnitude());
    float scale = 0;
    // The first three columns are where the object's axes land in the world, so their lengths are
    // its scales: scales of 1, 3 and 2 give 3.
    for (int col = 0; col < 3; ++col)
        scale = std::max(scale, Vector3{world(0, col), world(1, col), world(2, col)}.Magnitude());
    return corner * scale;
}

// A compound model under an opaque tint draws from its batch: its parts keep their own
// solid or see-through kind there. A lone primitive needs no batch.
bool Batched(const Mesh& mesh, Color tint) {
    // The test is 1.0 here and not 0.999: a tint of alpha 0.9995 still counts as solid in Gather,
    // but its mesh is drawn part by part.
    return mesh.Parts().size() > 1 && tint.a >= 1.0f;
}

}  // namespace

Color SceneDrawer::ZenithOf(Color horizon) {
    // Darker and more saturated: away from the grey the colour already leans from.
    const float grey = 0.299f * horizon.r + 0.587f * horizon.g + 0.114f * horizon.b;
    // Pushes a channel away from the grey by 60% of its distance, then darkens it to 72%. A
    // horizon of (0.5, 0.7, 0.9) has a grey of about 0.66 and gives about (0.29, 0.52, 0.75); a
    // neutral 0.5 has nothing to push and becomes 0.36. The clamp catches saturated colours that
    // would leave the range.
    auto deepen = [grey](float c) {
        return std::clamp((c + (c - grey) * 0.6f) * 0.72f, 0.0f, 1.0f);
    };
    return {deepen(horizon.r), deepen(horizon.g), deepen(horizon.b), 1};
}

// The reserved sizes are starting capacities, not limits. The lists are members that get cleared
// rather than rebuilt, so their memory carries over from frame to frame. The device is held by
// reference and must outlive the drawer.
SceneDrawer::SceneDrawer(GlDevice& device) : device_(device), shadowMap_(device.Gl()) {
    cameras_.reserve(8);
    meshes_.reserve(1024);
    transparentMeshes_.reserve(64);
    sprites_.reserve(64);
    lines_.reserve(16);
    particles_.reserve(32);
    linePoints_.reserve(256);
}

// Walks the tree depth first, parents before children, and that order is also the drawing order
// within each list. An inactive object ends the walk for its whole subtree. The lists hold plain
// pointers into the world, so objects and components must stay alive and in place until Draw is
// done.
void SceneDrawer::Gather(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        const Component* c = component.get();
        if (!c->IsEnabled()) continue;
        if (auto* mesh = dynamic_cast<const MeshRenderer*>(c))
            (IsTranslucent(*mesh) ? transparentMeshes_ : meshes_).push_back(mesh);
        else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c))
            sprites_.push_back(sprite);
        else if (auto* line = dynamic_cast<const LineRenderer*>(c))
            lines_.push_back(line);
        else if (auto* system = dynamic_cast<const ParticleSystem*>(c))
            if (system->ParticleCount() > 0) particles_.push_back(system);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) Gather(*object.Child(i));
}

void SceneDrawer::Draw(World& world, int width, int height, const RenderFeatures& features) {
    const GlApi& gl = device_.Gl();
    features_ = features;
    width_ = width;
    height_ = height;
    // Remembered because the shadow pass binds a framebuffer of its own, and DrawCasters has to
    // return to the caller's, which need not be 0.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    cameras_.clear();
    Camera::AllCameras(cameras_);
    // Depth order, ties kept in enable order (an insertion sort: no scratch memory).
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j)
            std::swap(cameras_[j - 1], cameras_[j]);

    gl.Viewport(0, 0, width, height);
    // A depth clear obeys the depth mask; with writes off, last frame's depths would survive it.
    gl.DepthMask(GL_TRUE);
    const Color sky = cameras_.empty() ? Color::Black() : cameras_.front()->backgroundColor;
    gl.ClearColor(sky.r, sky.g, sky.b, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The target is cleared even when there is nothing to draw. Stopping here also keeps a zero
    // height out of the aspect ratio in DrawView.
    if (cameras_.empty() || width <= 0 || height <= 0) return;

    meshes_.clear();
    transparentMeshes_.clear();
    sprites_.clear();
    lines_.clear();
    particles_.clear();
    for (const auto& root : world.Roots()) Gather(*root);

    gl.Enable(GL_DEPTH_TEST);
    // Equality has to pass: the sky is drawn at depth 1, exactly the value the clear leaves
    // behind, and GL_LESS would reject it everywhere.
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    // Alpha gets its own factors so that an opaque target stays opaque. A source alpha of 0.25
    // over 1 gives 0.25 + 0.75 = 1; with GL_SRC_ALPHA for alpha too it would drop to 0.8125.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < cameras_.size(); ++i) {
        // Later cameras keep the colour drawn so far but start with empty depth, so nearer things
        // in an earlier view can't hide theirs. Only the first view may draw the sky, since over
        // empty depth it would cover the earlier picture.
        if (i > 0) {
            gl.DepthMask(GL_TRUE);
            gl.Clear(GL_DEPTH_BUFFER_BIT);
        }
        DrawView(*cameras_[i], i == 0);
    }
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_DEPTH_TEST);
}

// Renders depth from the sun for this one view, refilling the same map for each camera. On success
// the caller's framebuffer and viewport are bound again, and `frame` holds the matrix the lit
// shader needs to look the map up.
bool SceneDrawer::DrawCasters(const Camera& camera, const ShadowView& view, ShadowFrame& frame) {
    if (!features_.shadows) return false;
    frame = FitShadowFrame(view, toSun, features_.shadowMapSize);
    if (!shadowMap_.BeginCasters(features_.shadowMapSize)) return false;
    device_.BeginDepth(frame.lightViewProjection);
    // The 40 matches kCasterMargin in ShadowMap.cpp and has to follow it. For a 40 metre slice at
    // a 60 degree field of view and 16:9, the radius is about 51.2, so the reach is about 91.2
    // metres.
    const float reach = frame.radius + 40.0f;  // the sphere and the margin towards the sun
    for (const MeshRenderer* renderer : meshes_) {
        if (Culled(camera, *renderer, view.eye)) continue;
        const MeshFilter* filter = renderer->GameObject().GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
        if (!mesh) continue;
        const Matrix4 world = renderer->GameObject().GetTransform().LocalToWorld();
        const Vector3 at{world(0, 3), world(1, 3), world(2, 3)};
        if (Vector3::Distance(at, frame.centre) > reach + Reach(*mesh, world)) continue;
        // The light matrix times the object's matrix takes local bounds straight into the sun's
        // clip space, the same test DrawMesh makes against the camera.
        if (OutsideClipVolume(frame.lightViewProjection * world, mesh->Bounds())) continue;
        const Color tint = MaterialColor(*renderer);
        if (Batched(*mesh, tint)) {
            device_.DrawBatchDepth(device_.BatchOf(filter->mesh), world);
            continue;
        }
        for (const MeshPart& part : mesh->Parts()) {
            if (part.color.a * tint.a < 0.999f) continue;  // glass and water let light through
            device_.DrawDepth(part.primitive,
                              world * Matrix4::TRS(part.position, part.rotation, part.scale));
        }
    }
    shadowMap_.EndCasters();
    const GlApi& gl = device_.Gl();
    // EndCasters only resets the polygon offset, so the target and the full viewport are restored
    // here; otherwise the view would be drawn into the depth map.
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer_));
    gl.Viewport(0, 0, width_, height_);
    return true;
}

void SceneDrawer::DrawView(const Camera& camera, bool first) {
    const Transform& eyeTransform = camera.GameObject().GetTransform();
    const Vector3 eye = eyeTransform.Position();
    const Quaternion eyeRotation = eyeTransform.Rotation();
    // Built with unit scale, so a scaled camera object doesn't stretch the picture.
    const Matrix4 view = Matrix4::TRS(eye, eyeRotation, Vector3::One()).Inverse();
    // A near plane at 0 or a far plane not beyond it would make the projection degenerate. A near
    // clip of 0.3 with a far clip of 0.1 becomes 0.3 and 0.303.
    const float nearClip = std::max(camera.nearClip, 1e-3f);
    const float farClip = std::max(camera.farClip, nearClip * 1.01f);
    const float aspect = float(width_) / float(height_);
    const Matrix4 viewProjection =
        Matrix4::Perspective(camera.fieldOfView, aspect, nearClip, farClip) * view;

    MeshLighting lighting;
    lighting.toSun = toSun;
    lighting.ambient = ambient;
    lighting.eye = eye;
    ShadowFrame frame;
    // Capped at the far clip, so that a short view doesn't spread the map's texels over ground it
    // can't show.
    const ShadowView shadowView{eye, eyeRotation * Vector3::Forward(), camera.fieldOfView, aspect,
                                std::min(kShadowDistance, farClip)};
    if (DrawCasters(camera, shadowView, frame)) {
        lighting.shadowMap = shadowMap_.Texture();
        lighting.shadowFilterRadius = features_.shadowFilterRadius;
        // Map depth [-1, 1] is looked up as [0, 1] by the shader.
        lighting.lightTransform = frame.lightViewProjection;
        lighting.shadowTexel = 1.0f / float(shadowMap_.Size());
        // One and a half texels in metres: with a radius of 51.2 and a 2048 map a texel is about
        // 0.05, so lookups move about 0.075 off the surface.
        lighting.normalOffset = frame.texelMetres * 1.5f;
    }
    if (features_.specular) {
        lighting.specular = kSpecular;
        lighting.shininess = kShininess;
    }
    if (features_.fog) {
        lighting.fogColor = camera.backgroundColor;
        lighting.fogStart = farClip * kFogStartShare;
        lighting.fogEnd = farClip;
    }
    device_.BeginMeshes(viewProjection, lighting);
    for (const MeshRenderer* mesh : meshes_)
        if (!Culled(camera, *mesh, eye)) DrawMesh(*mesh, viewProjection, false);

    // Everything see-through after the solid scene, without hiding what lies behind it.
    device_.Gl().DepthMask(GL_FALSE);
    // The sky after the solid scene, at the far plane: only the pixels nothing covers are
    // shaded (a third of the screen at most in play), not the whole frame under the ground.
    if (first && features_.skyGradient) {
        device_.DrawSky(viewProjection.Inverse(), eye, camera.backgroundColor,
                        ZenithOf(camera.backgroundColor));
        // The sky uses a program of its own, so the mesh pass is set up again before the
        // translucent meshes.
        device_.BeginMeshes(viewProjection, lighting);
    }
    // With depth writes off these never hide one another by depth; where they overlap, they blend
    // in the order drawn: meshes, sprites, lines, then particles, each in gather order.
    for (const MeshRenderer* mesh : transparentMeshes_)
        if (!Culled(camera, *mesh, eye)) DrawMesh(*mesh, viewProjection, true);
    // Streamed vertices are already in world space, so the view projection is the only matrix they
    // need.
    device_.BeginStream(viewProjection);
    for (const SpriteRenderer* sprite : sprites_)
        if (!Culled(camera, *sprite, eye)) DrawSprite(*sprite);
    for (const LineRenderer* line : lines_)
        if (!Culled(camera, *line, eye)) DrawLine(*line, eye);
    const Vector3 right = eyeRotation * Vector3::Right(), up = eyeRotation * Vector3::Up();
    for (const ParticleSystem* system : particles_)
        if (!Culled(camera, *system, eye)) DrawParticles(*system, right, up);
    // Quads still queued have to go out before depth writes come back on, or they would start
    // hiding things.
    device_.Flush();
    device_.Gl().DepthMask(GL_TRUE);
}

// Solid calls expect depth writes on and leave them on, switching them off only for see-through
// parts. Transparent calls expect them off already and draw all parts in a single pass without
// touching the mask.
void SceneDrawer::DrawMesh(const MeshRenderer& renderer, const Matrix4& viewProjection,
                           bool transparent) {
    const MeshFilter* filter = renderer.GameObject().GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    if (!mesh) return;
    const Matrix4 world = renderer.GameObject().GetTransform().LocalToWorld();
    if (OutsideClipVolume(viewProjection * world, mesh->Bounds())) return;
    const Material* material = renderer.material.get();
    const Color tint = material ? material->Color() : Color::White();
    const GLuint texture =
        material ? device_.TextureOf(material->MainTexture()) : device_.WhiteTexture();
    // The batch holds solid and see-through parts separately, so this takes at most two draws, in
    // the same order as the part by part path below.
    if (!transparent && Batched(*mesh, tint)) {
        const GlDevice::MeshBatch& batch = device_.BatchOf(filter->mesh);
        device_.DrawBatch(batch, false, world, tint, texture);
        if (!batch.HasTranslucent()) return;
        device_.Gl().DepthMask(GL_FALSE);
        device_.DrawBatch(batch, true, world, tint, texture);
        device_.Gl().DepthMask(GL_TRUE);
        return;
    }
    for (const MeshPart& part : mesh->Parts()) {
        const Color color = Multiply(part.color, tint);
        if (!transparent && color.a < 0.999f) continue;  // a see-through part of a solid model
        device_.DrawPrimitive(part.primitive,
                              world * Matrix4::TRS(part.position, part.rotation, part.scale), color,
                              texture);
    }
    if (transparent) return;
    // See-through parts of a solid model go after its solid ones, not depth-writing.
    bool anyTranslucent = false;
    // Looks first, so a fully solid model costs no change of depth mask and no second round of
    // draws.
    for (const MeshPart& part : mesh->Parts()) anyTranslucent |= part.color.a * tint.a < 0.999f;
    if (!anyTranslucent) return;
    device_.Gl().DepthMask(GL_FALSE);
    for (const MeshPart& part : mesh->Parts()) {
        const Color color = Multiply(part.color, tint);
        if (color.a >= 0.999f) continue;
        device_.DrawPrimitive(part.primitive,
                              world * Matrix4::TRS(part.position, part.rotation, part.scale), color,
                              texture);
    }
    device_.Gl().DepthMask(GL_TRUE);
}

void SceneDrawer::DrawSprite(const SpriteRenderer& renderer) {
    const Sprite* sprite = renderer.sprite.get();
    if (!sprite || !sprite->Texture()) return;
    const Vector2 size = sprite->Size(), pivot = sprite->Pivot();
    // The pivot is a fraction of the size and lands on the object's origin. A 2 by 1 sprite with
    // pivot (0.5, 0) spans x from -1 to 1 and y from 0 to 1.
    const float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    const float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    float u0, u1, v0, v1;
    SpriteCoordinates(*sprite, u0, u1, v0, v1);
    // Flipping swaps texture coordinates, not corners, so the rectangle stays where it is even
    // with an off-centre pivot.
    if (renderer.flipX) std::swap(u0, u1);
    if (renderer.flipY) std::swap(v0, v1);
    const Matrix4 world = renderer.GameObject().GetTransform().LocalToWorld();
    const Color color = Multiply(renderer.color, MaterialColor(renderer));
    const GLuint id = device_.TextureOf(sprite->Texture());
    device_.Quad(id, At(world.MultiplyPoint({x0, y0, 0}), u0, v0, color),
                 At(world.MultiplyPoint({x1, y0, 0}), u1, v0, color),
                 At(world.MultiplyPoint({x1, y1, 0}), u1, v1, color),
                 At(world.MultiplyPoint({x0, y1, 0}), u0, v1, color));
}

void SceneDrawer::DrawLine(const LineRenderer& renderer, Vector3 eye) {
    const auto positions = renderer.Positions();
    if (positions.size() < 2) return;
    linePoints_.clear();
    const Matrix4 world = renderer.GameObject().GetTransform().LocalToWorld();
    for (Vector3 p : positions)
        linePoints_.push_back(renderer.useWorldSpace ? p : world.MultiplyPoint(p));
    // Closing the loop repeats the first point, so the end colour and end width are reached back
    // at the start.
    if (renderer.loop) linePoints_.push_back(linePoints_.front());
    const Color tint = MaterialColor(renderer);
    const GLuint texture = renderer.material ? device_.TextureOf(renderer.material->MainTexture())
                                             : device_.WhiteTexture();
    // Progress along the line counts points, not metres: three points give 0, 0.5 and 1 however
    // unevenly they are spaced. Colour, width and the texture's u all follow it, so the texture is
    // stretched once over the whole line.
    const size_t segments = linePoints_.size() - 1;
    auto colorAt = [&](float t) {
        const Color& a = renderer.startColor;
        const Color& b = renderer.endColor;
        return Multiply(Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                              a.a + (b.a - a.a) * t},
                        tint);
    };
    for (size_t i = 0; i < segments; ++i) {
        const Vector3 p0 = linePoints_[i], p1 = linePoints_[i + 1];
        const float t0 = float(i) / float(segments), t1 = float(i + 1) / float(segments);
        // A ribbon across the view direction, so the line shows its width from any side.
        const Vector3 side = Vector3::Cross(p1 - p0, eye - (p0 + p1) * 0.5f).Normalized();
        const Vector3 s0 = side * (renderer.WidthAt(t0) * 0.5f);
        const Vector3 s1 = side * (renderer.WidthAt(t1) * 0.5f);
        const Color c0 = colorAt(t0), c1 = colorAt(t1);
        device_.Quad(texture, At(p0 - s0, t0, 1, c0), At(p1 - s1, t1, 1, c1),
                     At(p1 + s1, t1, 0, c1), At(p0 + s0, t0, 0, c0));
    }
}

// `right` and `up` are the camera's axes in the world, which keeps each quad parallel to the image
// plane however the system's object is turned.
void SceneDrawer::DrawParticles(const ParticleSystem& system, Vector3 right, Vector3 up) {
    const Color base =
        system.material ? Multiply(system.startColor, system.material->Color()) : system.startColor;
    const GLuint texture = system.material ? device_.TextureOf(system.material->MainTexture())
                                           : device_.WhiteTexture();
    const float half = system.startSize * 0.5f;
    const Vector3 r = right * half, u = up * half;
    for (const Particle& p : system.Particles()) {
        Color c = base;
        // Fades linearly to nothing: at age 1.5 of a lifetime of 2, a quarter of the base alpha is
        // left. A lifetime of 0 skips the division and the fade.
        if (p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
        device_.Quad(texture, At(p.position - r - u, 0, 1, c), At(p.position + r - u, 1, 1, c),
                     At(p.position + r + u, 1, 0, c), At(p.position - r + u, 0, 0, c));
    }
}

}  // namespace platform::gfx
