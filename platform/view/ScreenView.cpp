/*
 * Takes a snapshot of what a world shows, to be queried afterwards. Capture stores the screen size
 * and clocks, then the UI elements in drawing order, the ad overlay's parts, and the watched
 * things, navigation targets and lines. WatchTags and WatchNames must run before the Capture that
 * should fill their lists. Storage is reused and query results point into it, so they go stale at
 * the next Capture. CoveredBy and TopAt instead ask UIEvents about the current world.
 */
#include "platform/view/ScreenView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/kits/NavigationTarget.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/PointerInterceptor.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

// Stops at the first enabled canvas on a branch, since CaptureTree walks everything below it and
// nested canvases would be listed twice. The children of a disabled canvas are still searched.
void CollectCanvases(SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsEnabled()) {
        out.push_back(canvas);
        return;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectCanvases(*object.Child(i), out);
}

// The object's path written into `out` without a temporary per level.
void WritePath(const SceneObject& object, std::string& out) {
    if (const SceneObject* parent = object.Parent()) {
        WritePath(*parent, out);
        out.push_back('/');
    }
    out.append(object.Name());
}

// Degrees about the vertical axis: a forward of +z gives 0, +x gives 90 and -x gives -90. Tilt
// drops out because f.y is not used.
float HeadingOf(const Quaternion& rotation) {
    const Vector3 f = rotation * Vector3::Forward();
    return std::atan2(f.x, f.z) * Rad2Deg;
}

// The object's own components come first, then its children depth first, down to four levels below
// it. Inactive branches are skipped.
const Renderer* DrawnRenderer(const SceneObject& object, int depth = 0) {
    if (!object.ActiveInHierarchy()) return nullptr;
    for (const auto& c : object.Components())
        if (const auto* r = ComponentAs<Renderer>(c.get()); r && r->IsDrawn()) return r;
    if (depth >= 4) return nullptr;
    for (size_t i = 0; i < object.ChildCount(); ++i)
        if (const Renderer* r = DrawnRenderer(*object.Child(i), depth + 1)) return r;
    return nullptr;
}

Vector3 Lower(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Upper(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

void Unquote(std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
}

}  // namespace

std::string_view ScreenElement::Name() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

void ScreenView::WatchTags(std::span<const std::string_view> tags) {
    // Both kinds of list share tags_, so the name lists are kept here.
    std::erase_if(tags_, [](const TagList& l) { return !l.byName; });
    for (std::string_view tag : tags) tags_.push_back(TagList{std::string(tag), false, {}, 0});
}

void ScreenView::WatchNames(std::span<const std::string_view> prefixes) {
    std::erase_if(tags_, [](const TagList& l) { return l.byName; });
    for (std::string_view prefix : prefixes)
        tags_.push_back(TagList{std::string(prefix), true, {}, 0});
}

void ScreenView::Capture(World& world) {
    scene_.assign(world.ActiveSceneName());
    screen_ = UIEvents::ScreenSize();
    gameTime_ = world.Clock().time;
    realTime_ = world.Clock().realTime;
    CaptureUi(world);
    CaptureWorld(world);
}

// --- UI ----------------------------------------------------------------------------------

void ScreenView::CaptureUi(World& world) {
    // Shared by all ScreenViews, so two captures must not overlap. The raw pointers are good for
    // this call alone.
    static std::vector<Canvas*> canvases;  // reused: no allocation once grown
    canvases.clear();
    for (const auto& root : world.Roots()) CollectCanvases(*root, canvases);
    // Drawn bottom first: sorting order, hierarchy order between equals.
    // A stable insertion sort (a handful of canvases): std::stable_sort would take a buffer
    // from the heap every frame.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        size_t j = i;
        // Strictly greater keeps equals in hierarchy order: sorting orders 5, 0, 5 become 0, 5, 5
        // with the first 5 still ahead.
        for (; j > 0 && canvases[j - 1]->sortingOrder > canvas->sortingOrder; --j)
            canvases[j] = canvases[j - 1];
        canvases[j] = canvas;
    }
    elementCount_ = 0;
    for (Canvas* canvas : canvases)
        CaptureTree(canvas->GameObject(), UIArea{0, 0, screen_.x, screen_.y}, true);

    ads_ = {};
    if (const PointerInterceptor* overlay = UIEvents::Interceptor()) {
        if (auto area = overlay->PartArea(AdOverlay::kAdPath, screen_)) ads_.fullScreenAd = true;
        if (auto area = overlay->PartArea(AdOverlay::kCloseButtonPath, screen_)) {
            ads_.closeButton = true;
            ads_.closeArea = *area;
        }
        if (auto area = overlay->PartArea(AdOverlay::kBannerPath, screen_)) {
            ads_.banner = true;
            ads_.bannerArea = *area;
        }
        if (const ShowingAdState* ad = AdSimulators::ShowingAd(); ad && ads_.fullScreenAd)
            ads_.secondsLeft = AdOverlay::SecondsLeft(*ad, AdSimulators::Now());
    }
}

// Lists an object before its children, so the index of an element is its drawing order. An object
// without a UIRect is not listed, unless it is the canvas, but hands its parent's area on.
void ScreenView::CaptureTree(SceneObject& object, const UIArea& parentArea, bool canvasRoot) {
    if (!object.ActiveInHierarchy()) return;
    const UIRect* rect = object.GetComponent<UIRect>();
    // A collected canvas takes the whole screen whatever its own rect says.
    const UIArea area = rect && !canvasRoot ? rect->ScreenArea(screen_) : parentArea;
    bool drawn = false, pressable = false, interactable = true;
    const Text* label = nullptr;
    const Image* filled = nullptr;
    const Slider* slider = nullptr;
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* g = ComponentAs<Graphic>(c.get())) {
            drawn = true;
            if (const auto* t = ComponentAs<Text>(g)) label = t;
            if (const auto* i = ComponentAs<Image>(g); i && i->fillMethod != ImageFillMethod::None)
                filled = i;
        }
        if (dynamic_cast<const PointerHandler*>(c.get())) pressable = true;
        // One Button or Slider that refuses input is enough. An element with neither stays
        // interactable, so read the flag together with `pressable`.
        if (const auto* b = ComponentAs<Button>(c.get()); b && !b->Interactable())
            interactable = false;
        if (const auto* s = ComponentAs<Slider>(c.get())) {
            slider = s;
            if (!s->Interactable()) interactable = false;
        }
    }
    if ((drawn || pressable) && (rect || canvasRoot)) {
        // Slots from earlier captures are refilled to keep their strings' memory, so a field not
        // written below would carry over another element's value.
        if (elementCount_ == elements_.size()) elements_.emplace_back();
        ScreenElement& e = elements_[elementCount_];
        e.path.clear();
        WritePath(object, e.path);
        if (label)
            e.text.assign(label->text);
        else
            e.text.clear();
        e.area = area;
        // -1 means there is no filled image, as 0 is a real value for an empty one.
        e.fill = filled ? filled->FillAmount() : -1;
        e.slider = slider ? slider->NormalizedValue() : -1;
        e.pressable = pressable;
        e.interactable = interactable;
        e.order = static_cast<int>(elementCount_);
        e.object = &object;
        ++elementCount_;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) CaptureTree(*object.Child(i), area, false);
}

const ScreenElement* ScreenView::Find(std::string_view path) const {
    const ScreenElement* found = nullptr;
    for (const ScreenElement& e : Elements()) {
        const std::string_view p = e.path;
        // Accepts a full path or its tail after a slash: NextBtn finds Canvas/NextBtn but not
        // Canvas/BigNextBtn.
        if (p == path ||
            (p.size() > path.size() && p.ends_with(path) && p[p.size() - path.size() - 1] == '/'))
            found = &e;  // later is drawn over earlier
    }
    return found;
}

std::string_view ScreenView::TextIn(const ScreenElement& element) const {
    if (!element.text.empty()) return element.text;
    // With no text of its own, the element takes the first found below it in drawing order. The
    // slash test keeps Canvas/Btn2 from counting as a child of Canvas/Btn.
    for (const ScreenElement& e : Elements())
        if (e.path.size() > element.path.size() && e.path.starts_with(element.path) &&
            e.path[element.path.size()] == '/' && !e.text.empty())
            return e.text;
    return {};
}

std::string ScreenView::CoveredBy(const ScreenElement& element) const {
    // The object may be gone since the capture, which reads as "nothing"; an empty result means a
    // press would reach it. The point tested is the captured centre, even if the element has
    // moved.
    const SceneObject* object = element.object.Get();
    if (!object) return "nothing";
    std::string cover = UIEvents::CoverAt(element.area.Center(), object);
    return cover;
}

std::string ScreenView::TopAt(Vector2 point) const {
    // With no expected object, CoverAt names whatever is on top. "nothing" is tested while paths
    // still have their quotes, so an object of that name is not mistaken for it.
    std::string top = UIEvents::CoverAt(point, nullptr);
    if (top == "nothing") return {};
    Unquote(top);
    return top;
}

// --- World -------------------------------------------------------------------------------

void ScreenView::CaptureWorld(World& world) {
    for (TagList& list : tags_) list.count = 0;
    targetCount_ = 0;
    lineCount_ = 0;
    // Read before the walk because Fill projects each thing. With no camera the old matrix stays
    // and hasCamera_ makes Project refuse it.
    const Camera* camera = Camera::Main().Get();
    hasCamera_ = camera != nullptr;
    if (camera) {
        // As the scene drawer sets it up.
        const Transform& eye = camera->GameObject().GetTransform();
        const Matrix4 view = Matrix4::TRS(eye.Position(), eye.Rotation(), Vector3::One()).Inverse();
        // Keeps the clip range from collapsing, which would divide by zero in a perspective
        // matrix: near 0 and far 0 become 0.001 and 0.00101.
        const float nearClip = std::max(camera->nearClip, 1e-3f);
        const float farClip = std::max(camera->farClip, nearClip * 1.01f);
        const float aspect = screen_.y > 0 ? screen_.x / screen_.y : 1.0f;
        const Matrix4 vp =
            Matrix4::Perspective(camera->fieldOfView, aspect, nearClip, farClip) * view;
        std::copy(vp.Data(), vp.Data() + 16, viewProjection_);
        cameraHeading_ = HeadingOf(eye.Rotation());
    }
    for (const auto& root : world.Roots()) CaptureObject(*root);
}

void ScreenView::CaptureObject(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (TagList& list : tags_) {
        // A name list takes only untagged objects; a tagged one has to be watched by its tag. One
        // object may land in several lists.
        const bool match =
            list.byName ? object.CompareTag("Untagged") && object.Name().starts_with(list.tag)
                        : object.CompareTag(list.tag);
        if (!match || !DrawnRenderer(object)) continue;
        if (list.count == list.things.size()) list.things.emplace_back();
        Fill(list.things[list.count++], object);
    }
    if (const auto* target = object.GetComponent<kits::NavigationTarget>();
        target && target->IsActiveAndEnabled()) {
        if (targetCount_ == targets_.size()) targets_.emplace_back();
        WorldThing& thing = targets_[targetCount_++];
        // Fill puts the tag in the label, so the target's own label has to be written after it.
        Fill(thing, object);
        thing.label.assign(target->label);
    }
    if (const auto* line = object.GetComponent<LineRenderer>();
        line && line->IsDrawn() && line->PositionCount() > 0) {
        if (lineCount_ == lines_.size()) lines_.emplace_back();
        Line& l = lines_[lineCount_++];
        l.name.assign(object.Name());
        l.corners.clear();
        const Matrix4 toWorld = object.GetTransform().LocalToWorld();
        for (const Vector3& p : line->Positions())
            l.corners.push_back(line->useWorldSpace ? p : toWorld.MultiplyPoint(p));
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) CaptureObject(*object.Child(i));
}

void ScreenView::Fill(WorldThing& thing, SceneObject& object) const {
    const Transform& t = object.GetTransform();
    thing.name.assign(object.Name());
    thing.label.assign(object.Tag());
    thing.position = t.Position();
    thing.heading = HeadingOf(t.Rotation());
    thing.extentMin = thing.extentMax = thing.position;
    thing.color = Color::White();
    // The renderer may sit on a child, hence its own transform below. Colour and extents come from
    // this one alone.
    if (const Renderer* r = DrawnRenderer(object)) {
        if (auto material = r->SharedMaterial()) thing.color = material->Color();
        const auto* filter = r->GameObject().GetComponent<MeshFilter>();
        if (filter && filter->Mesh()) {
            const MeshBounds& b = filter->Mesh()->Bounds();
            const Matrix4 toWorld = r->GameObject().GetTransform().LocalToWorld();
            bool first = true;
            for (int corner = 0; corner < 8; ++corner) {
                // The bits of `corner` choose the sides: 5 is binary 101, so max x, min y, max z.
                // A rotation can make any corner the outermost, so all eight are tried.
                const Vector3 local{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                    corner & 4 ? b.max.z : b.min.z};
                const Vector3 p = toWorld.MultiplyPoint(local);
                // The first corner replaces the position, so a pivot outside the mesh does not
                // widen the box.
                thing.extentMin = first ? p : Lower(thing.extentMin, p);
                thing.extentMax = first ? p : Upper(thing.extentMax, p);
                first = false;
            }
        }
    }
    // Judged by the position alone, edges included. When Project fails it leaves thing.screen
    // unwritten, so a reused slot may hold an old point.
    thing.inView = Project(thing.position, thing.screen) && thing.screen.x >= 0 &&
                   thing.screen.y >= 0 && thing.screen.x <= screen_.x &&
                   thing.screen.y <= screen_.y;
}

std::span<const WorldThing> ScreenView::Tagged(std::string_view tag) const {
    for (const TagList& list : tags_)
        if (!list.byName && list.tag == tag) return {list.things.data(), list.count};
    return {};
}

std::span<const WorldThing> ScreenView::Named(std::string_view prefix) const {
    for (const TagList& list : tags_)
        if (list.byName && list.tag == prefix) return {list.things.data(), list.count};
    return {};
}

std::span<const Vector3> ScreenView::LineCorners(std::string_view objectName) const {
    // The first line in hierarchy order wins when names repeat; slots past lineCount_ are
    // leftovers.
    for (size_t i = 0; i < lineCount_; ++i)
        if (lines_[i].name == objectName) return lines_[i].corners;
    return {};
}

bool ScreenView::Project(Vector3 p, Vector2& screen) const {
    if (!hasCamera_) return false;
    const float* m = viewProjection_;  // column major
    // The depth row is skipped, so a point past the far clip still projects.
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // At or behind the camera, where the division would blow up or mirror the point.
    if (w <= 1e-6f) return false;
    // From -1..1 to pixels with the origin at the lower left: x / w of 0.5 on a screen 1000 pixels
    // wide gives 750.
    screen = {(x / w * 0.5f + 0.5f) * screen_.x, (y / w * 0.5f + 0.5f) * screen_.y};
    return true;
}

}  // namespace platform
