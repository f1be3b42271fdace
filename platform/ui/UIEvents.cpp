#include "platform/ui/UIEvents.h"

#include <algorithm>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace platform {

namespace {

struct ScreenPointer {
    bool down = false;
    Handle<SceneObject> pressed;
    Vector2 position, pressPosition, frameDelta;
};

struct ObjectPress {
    Handle<SceneObject> requested;  // the object the caller named
    Handle<SceneObject> target;     // the one that got the press
    Vector2 frameDelta;
};

struct PointerState {
    ScreenPointer screen[UIEvents::kMaxPointers];
    std::vector<ObjectPress> held;
};

PointerState& State() {
    static PointerState state;
    return state;
}

bool IsLiveHandler(const Component& c) {
    return c.IsActiveAndEnabled() && dynamic_cast<const PointerHandler*>(&c) != nullptr;
}

// The nearest object from `o` up that has an active pointer handler.
SceneObject* HandlerTarget(SceneObject* o) {
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    for (; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (IsLiveHandler(*c)) return o;
    return nullptr;
}

enum class Event { Down, Up, Click, Drag };

// Sends the event to every live handler on the object. Read by index: a handler may add
// components while it runs.
void Dispatch(SceneObject& target, Event event, const PointerEventData& data) {
    for (size_t i = 0; i < target.Components().size(); ++i) {
        Component* c = target.Components()[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<PointerHandler*>(c);
        if (!handler) continue;
        switch (event) {
            case Event::Down:
                handler->HandlePointerDown(data);
                break;
            case Event::Up:
                handler->HandlePointerUp(data);
                break;
            case Event::Click:
                handler->HandlePointerClick(data);
                break;
            case Event::Drag:
                handler->HandleDrag(data);
                break;
        }
    }
}

bool CatchesPointer(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget)
            return true;
        if (dynamic_cast<const PointerHandler*>(c.get())) return true;
    }
    return false;
}

// Depth first in draw order; the last element hit is the topmost of the canvas.
// The root canvas's own area is the canvas; every other element lays out in its parent's.
void HitIn(SceneObject& o, const UIArea& parentArea, bool canvasRoot, Vector2 point,
           SceneObject*& hit) {
    UIArea area = parentArea;
    if (const UIRect* rect = o.GetComponent<UIRect>(); rect && !canvasRoot)
        area = rect->LayoutIn(parentArea);
    if (area.Contains(point) && CatchesPointer(o)) hit = &o;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject* child = o.Child(i);
        if (child->ActiveInHierarchy()) HitIn(*child, area, false, point, hit);
    }
}

void CollectCanvases(SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* canvas = o.GetComponent<Canvas>()) {
        // Canvases further down belong to this one's tree.
        if (canvas->IsEnabled()) out.push_back(canvas);
        return;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectCanvases(*o.Child(i), out);
}

PointerEventData Data(int id, bool hasPosition, Vector2 position, Vector2 pressPosition,
                      Vector2 delta) {
    return {id, hasPosition, position, pressPosition, delta, UIEvents::ScreenSize()};
}

ObjectPress* FindHeld(const SceneObject& object) {
    for (ObjectPress& p : State().held)
        if (p.requested == &object || p.target == &object) return &p;
    return nullptr;
}

}  // namespace

Vector2 UIEvents::ScreenSize() {
    return {static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight())};
}

SceneObject* UIEvents::HitTest(World& world, Vector2 screenPoint, Vector2 screenSize) {
    static std::vector<Canvas*> canvases;  // reused: no allocation once grown
    canvases.clear();
    for (const auto& root : world.Roots()) CollectCanvases(*root, canvases);
    // Topmost first: higher sorting order, then later in hierarchy order.
    std::reverse(canvases.begin(), canvases.end());
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder > b->sortingOrder;
    });
    for (Canvas* canvas : canvases) {
        const float scale = canvas->ScaleFactor(screenSize);
        const Vector2 point = screenPoint / scale;
        SceneObject* hit = nullptr;
        HitIn(canvas->GameObject(), canvas->Area(screenSize), true, point, hit);
        if (hit) return hit;
    }
    return nullptr;
}

void UIEvents::PointerDown(Vector2 screenPoint, int pointerId) {
    if (pointerId < 0 || pointerId >= kMaxPointers) return;
    ScreenPointer& p = State().screen[pointerId];
    if (p.down) PointerUp(p.position, pointerId);  // a lost up: finish the old press first
    World* world = World::Current();
    p.down = true;
    p.position = p.pressPosition = screenPoint;
    p.pressed = world ? HandlerTarget(HitTest(*world, screenPoint, ScreenSize())) : nullptr;
    if (SceneObject* target = p.pressed.Get())
        Dispatch(*target, Event::Down, Data(pointerId, true, screenPoint, screenPoint, {}));
}

void UIEvents::PointerMove(Vector2 screenPoint, int pointerId) {
    if (pointerId < 0 || pointerId >= kMaxPointers) return;
    ScreenPointer& p = State().screen[pointerId];
    const Vector2 delta = screenPoint - p.position;
    p.position = screenPoint;
    if (!p.down) return;
    p.frameDelta = p.frameDelta + delta;
    if (SceneObject* target = p.pressed.Get(); target && target->ActiveInHierarchy())
        Dispatch(*target, Event::Drag, Data(pointerId, true, screenPoint, p.pressPosition, delta));
}

void UIEvents::PointerUp(Vector2 screenPoint, int pointerId) {
    if (pointerId < 0 || pointerId >= kMaxPointers) return;
    ScreenPointer& p = State().screen[pointerId];
    if (!p.down) return;
    p.down = false;
    p.position = screenPoint;
    SceneObject* target = p.pressed.Get();
    p.pressed.Reset();
    if (!target || !target->ActiveInHierarchy()) return;
    const PointerEventData data = Data(pointerId, true, screenPoint, p.pressPosition, {});
    Dispatch(*target, Event::Up, data);
    World* world = World::Current();
    if (world && target->ActiveInHierarchy() &&
        HandlerTarget(HitTest(*world, screenPoint, ScreenSize())) == target)
        Dispatch(*target, Event::Click, data);
}

bool UIEvents::IsPointerDown(int pointerId) {
    return pointerId >= 0 && pointerId < kMaxPointers && State().screen[pointerId].down;
}

bool UIEvents::Click(SceneObject& object) {
    SceneObject* target = HandlerTarget(&object);
    if (!target) return false;
    const Handle<SceneObject> keep(target);
    const PointerEventData data = Data(-1, false, {}, {}, {});
    Dispatch(*target, Event::Down, data);
    if (keep && target->ActiveInHierarchy()) Dispatch(*target, Event::Up, data);
    if (keep && target->ActiveInHierarchy()) Dispatch(*target, Event::Click, data);
    return true;
}

bool UIEvents::Press(SceneObject& object) {
    if (FindHeld(object)) return true;
    SceneObject* target = HandlerTarget(&object);
    if (!target) return false;
    State().held.push_back({Handle<SceneObject>(&object), Handle<SceneObject>(target), {}});
    Dispatch(*target, Event::Down, Data(-1, false, {}, {}, {}));
    return true;
}

bool UIEvents::Release(SceneObject& object) {
    std::vector<ObjectPress>& held = State().held;
    ObjectPress* p = FindHeld(object);
    if (!p) return false;
    const Handle<SceneObject> target = p->target;
    held.erase(held.begin() + (p - held.data()));
    if (SceneObject* t = target.Get(); t && t->ActiveInHierarchy())
        Dispatch(*t, Event::Up, Data(-1, false, {}, {}, {}));
    return true;
}

bool UIEvents::Drag(SceneObject& object, Vector2 delta) {
    ObjectPress* p = FindHeld(object);
    if (!p) return false;
    p->frameDelta = p->frameDelta + delta;
    if (SceneObject* t = p->target.Get(); t && t->ActiveInHierarchy())
        Dispatch(*t, Event::Drag, Data(-1, false, {}, {}, delta));
    return true;
}

bool UIEvents::IsHeld(const SceneObject& object) {
    return FindHeld(object) != nullptr;
}

Vector2 UIEvents::FrameDragDelta(const SceneObject& object) {
    Vector2 sum;
    for (const ScreenPointer& p : State().screen)
        if (p.down && p.pressed == &object) sum = sum + p.frameDelta;
    for (const ObjectPress& p : State().held)
        if (p.target == &object) sum = sum + p.frameDelta;
    return sum;
}

void UIEvents::EndFrame() {
    PointerState& s = State();
    for (ScreenPointer& p : s.screen) p.frameDelta = {};
    for (ObjectPress& p : s.held) p.frameDelta = {};
    // Presses of objects that are gone are forgotten.
    std::erase_if(s.held, [](const ObjectPress& p) { return !p.target; });
}

void UIEvents::Reset() {
    PointerState& s = State();
    for (ScreenPointer& p : s.screen) p = {};
    s.held.clear();
}

}  // namespace platform
