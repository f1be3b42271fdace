/*
 * Routes pointer input to UI components and lets scripts press objects by reference. A press at a
 * point is offered to the interceptor first, then hit-tested through the canvases, and goes to the
 * nearest handler from the hit element up; that target keeps the drags and the release until the
 * pointer goes up. Presses by object either take a spare pointer at the object's centre and follow
 * the same path, or, in the Direct variants, skip the screen entirely. All of them share one
 * static state, whose per-frame movement EndFrame must clear after the frame's readers are done.
 */
#include "platform/ui/UIEvents.h"

#include <algorithm>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerInterceptor.h"

namespace platform {

namespace {

// Pointer ids index one array: real pointers first, then those reserved for presses by object.
constexpr int kAllPointers = UIEvents::kMaxPointers + UIEvents::kObjectPointers;

// One slot per pointer. An empty `pressed` while `down` means the press was intercepted or found
// no handler.
struct ScreenPointer {
    bool down = false;
    bool intercepted = false;  // the interceptor took this press
    Handle<SceneObject> pressed;
    Vector2 position, pressPosition, frameDelta;
};

// A press by object through the screen: the object named and the pointer that holds it.
struct ObjectHold {
    Handle<SceneObject> requested;
    int pointer = 0;
};

// A press by object regardless of the screen.
struct DirectPress {
    Handle<SceneObject> requested;  // the object the caller named
    Handle<SceneObject> target;     // the one that got the press
    Vector2 frameDelta;
};

struct PointerState {
    ScreenPointer screen[kAllPointers];
    std::vector<ObjectHold> holds;
    std::vector<DirectPress> direct;
    // Not owned: it must be cleared before the interceptor is destroyed.
    PointerInterceptor* interceptor = nullptr;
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
    // Checked for the start only, because the ancestors of an object active in the hierarchy are
    // active too.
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
        // Tested just before each call, so a handler that disables a later component keeps the
        // event from it.
        if (!c->IsActiveAndEnabled()) continue;
        // A cross cast: Component and PointerHandler are unrelated bases, joined only in the
        // concrete class.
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

// A handler catches the pointer even without a graphic; a graphic catches it even without a
// handler and so blocks what is behind it.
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
    // No early return: children are drawn above their parent and may reach outside its area, so
    // they are tested even when the parent is missed.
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
        // Also reached for a disabled canvas, so canvases below it are not collected on their own.
        return;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectCanvases(*o.Child(i), out);
}

// The order of the values must match the fields of PointerEventData.
PointerEventData Data(int id, bool hasPosition, Vector2 position, Vector2 pressPosition,
                      Vector2 delta) {
    return {id, hasPosition, position, pressPosition, delta, UIEvents::ScreenSize()};
}

bool ValidPointer(int id) {
    return id >= 0 && id < kAllPointers;
}

// Matches the object the caller named or the handler that got the press: after pressing a button's
// label, both the label and the button count as held. The result points into `holds` and is valid
// only until that vector changes.
ObjectHold* FindHold(const SceneObject& object) {
    PointerState& s = State();
    for (ObjectHold& h : s.holds)
        if (h.requested == &object || s.screen[h.pointer].pressed == &object) return &h;
    return nullptr;
}

// The same two-way match for direct presses; the result points into `direct` and is lost when that
// vector changes.
DirectPress* FindDirect(const SceneObject& object) {
    for (DirectPress& p : State().direct)
        if (p.requested == &object || p.target == &object) return &p;
    return nullptr;
}

// A pointer of the object presses that is free now, or -1. The last is left for scripts'
// presses at a point (UIEvents::kScriptPointer).
int FreeObjectPointer() {
    PointerState& s = State();
    // Stops before kScriptPointer, which keeps that one out of the search.
    for (int id = UIEvents::kMaxPointers; id < UIEvents::kScriptPointer; ++id)
        if (!s.screen[id].down) return id;
    return -1;
}

using Status = PressResult::Status;

// Null while nothing records. Not owned, like the interceptor.
PointerListener* gListener = nullptr;

// A session recording hears every press at a point, whoever makes it (a press by object
// is one at the object's centre), and every press regardless of the screen by its path.
void RecordPoint(PointerListener::Kind kind, Vector2 point, int pointer) {
    if (gListener) gListener->AtPoint(kind, point, pointer);
}

void RecordDirect(PointerListener::Kind kind, const SceneObject& object, Vector2 delta) {
    // The path is built only when someone listens.
    if (gListener) gListener->Direct(kind, object.Path(), delta);
}

// Quotes piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "\"" + std::string(...).
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

PressResult Fail(Status status, std::string coveredBy = {}) {
    return {status, std::move(coveredBy)};
}

// Whether a press at the object's centre reaches it; sets `point` to that centre.
PressResult Reachable(SceneObject& object, Vector2& point) {
    // The checks run from the object outwards, and the first failure is the one reported. `point`
    // stays untouched until the object is known to have an area.
    if (!object.ActiveInHierarchy()) return Fail(Status::NotActive);
    if (!HandlerTarget(&object)) return Fail(Status::NoHandler);
    UIArea area;
    if (!UIEvents::ScreenArea(object, area)) return Fail(Status::NoPlace);
    point = area.Center();
    const Vector2 screen = UIEvents::ScreenSize();
    if (!UIArea{0, 0, screen.x, screen.y}.Contains(point)) return Fail(Status::OffScreen);
    // An uncovered centre with no element under it arrives as "nothing" and is passed on as an
    // empty name, which Describe words differently.
    if (std::string cover = UIEvents::CoverAt(point, &object); !cover.empty())
        return Fail(Status::Covered, cover == "nothing" ? std::string() : std::move(cover));
    return {};
}

}  // namespace

std::string PressResult::Describe(std::string_view path) const {
    const std::string quoted = Quoted(path);
    switch (status) {
        case Status::Pressed:
            return {};
        case Status::NotActive:
            return quoted + " is not active";
        case Status::NoHandler:
            return "nothing on or above " + quoted + " takes pointer events";
        case Status::NoPlace:
            return quoted + " has no place on the screen";
        case Status::OffScreen:
            return quoted + " is off the screen";
        case Status::Covered:
            if (coveredBy.empty()) return "a press at the centre of " + quoted + " reaches nothing";
            return quoted + " is covered by " + coveredBy;
        case Status::NotHeld:
            return quoted + " is not held";
        case Status::TooManyHeld:
            return quoted + ": every pointer for presses by object is held";
    }
    return {};
}

Vector2 UIEvents::ScreenSize() {
    return {static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight())};
}

void UIEvents::Interceptor(PointerInterceptor* interceptor) {
    State().interceptor = interceptor;
}

// Returns null when none is set.
PointerInterceptor* UIEvents::Interceptor() {
    return State().interceptor;
}

void UIEvents::Listener(PointerListener* listener) {
    gListener = listener;
}

bool UIEvents::GameInputBlocked() {
    const PointerInterceptor* interceptor = State().interceptor;
    return interceptor && interceptor->BlocksGameInput();
}

SceneObject* UIEvents::HitTest(World& world, Vector2 screenPoint, Vector2 screenSize) {
    static std::vector<Canvas*> canvases;  // reused: no allocation once grown
    canvases.clear();
    // Collects in hierarchy order, which the reversal below relies on for ties.
    for (const auto& root : world.Roots()) CollectCanvases(*root, canvases);
    // Topmost first: higher sorting order, then later in hierarchy order.
    std::reverse(canvases.begin(), canvases.end());
    // A stable insertion sort (a handful of canvases): std::stable_sort would take a buffer
    // from the heap at every press.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        size_t j = i;
        // The strict comparison keeps ties in place. Hierarchy order A(0), B(5), C(0) is reversed
        // to C, B, A; B moves past C and A stays, giving B, C, A.
        for (; j > 0 && canvases[j - 1]->sortingOrder < canvas->sortingOrder; --j)
            canvases[j] = canvases[j - 1];
        canvases[j] = canvas;
    }
    for (Canvas* canvas : canvases) {
        const float scale = canvas->ScaleFactor(screenSize);
        // Layout is in canvas units, so the point must be too: pixel (400, 300) at scale 2 is
        // (200, 150).
        const Vector2 point = screenPoint / scale;
        SceneObject* hit = nullptr;
        HitIn(canvas->GameObject(), canvas->Area(screenSize), true, point, hit);
        // The first canvas with a hit ends the search, even when that element turns out to have no
        // handler.
        if (hit) return hit;
    }
    return nullptr;
}

std::string UIEvents::CoverAt(Vector2 screenPoint, const SceneObject* expected) {
    const Vector2 screen = ScreenSize();
    // Asked before the UI because it also gets presses first.
    if (const PointerInterceptor* interceptor = State().interceptor) {
        if (interceptor->BlocksGameInput()) return "a full-screen ad";
        if (const std::string_view part = interceptor->PartAt(screenPoint, screen); !part.empty())
            return Quoted(part);
    }
    World* world = World::Current();
    SceneObject* hit = world ? HitTest(*world, screenPoint, screen) : nullptr;
    if (!hit) return "nothing";
    // The const_cast only serves the signature; HandlerTarget changes nothing.
    const SceneObject* want = HandlerTarget(const_cast<SceneObject*>(expected));
    // Compares handlers, not elements: hitting a button's own picture still reaches the button.
    // Without an expected handler the hit is always named.
    if (want && HandlerTarget(hit) == want) return {};
    return Quoted(hit->Path());
}

void UIEvents::PointerDown(Vector2 screenPoint, int pointerId) {
    if (!ValidPointer(pointerId)) return;
    PointerState& s = State();
    ScreenPointer& p = s.screen[pointerId];
    if (p.down) PointerUp(p.position, pointerId);  // a lost up: finish the old press first
    // Recorded after the old press is finished, so a recording has that Up before this Down.
    RecordPoint(PointerListener::Kind::Down, screenPoint, pointerId);
    // The slot is filled before anyone is called, so the interceptor and handlers already see the
    // pointer as down.
    p.down = true;
    p.intercepted = false;
    p.position = p.pressPosition = screenPoint;
    // Drops any earlier target, so an intercepted press cannot drag or release it.
    p.pressed.Reset();
    const Vector2 screen = ScreenSize();
    if (PointerInterceptor* interceptor = s.interceptor) {
        // A full-screen ad takes every press, on its close button or not.
        if (interceptor->TakePointerDown(pointerId, screenPoint, screen) ||
            interceptor->BlocksGameInput()) {
            p.intercepted = true;
            return;
        }
    }
    World* world = World::Current();
    // The target is fixed here; later moves go to it even when the pointer has left it.
    p.pressed = world ? HandlerTarget(HitTest(*world, screenPoint, screen)) : nullptr;
    if (SceneObject* target = p.pressed.Get())
        Dispatch(*target, Event::Down, Data(pointerId, true, screenPoint, screenPoint, {}));
}

void UIEvents::PointerMove(Vector2 screenPoint, int pointerId) {
    if (!ValidPointer(pointerId)) return;
    RecordPoint(PointerListener::Kind::Move, screenPoint, pointerId);
    ScreenPointer& p = State().screen[pointerId];
    const Vector2 delta = screenPoint - p.position;
    // Updated even with no press, so the next delta starts from where the pointer really is.
    p.position = screenPoint;
    if (!p.down || p.intercepted) return;
    // Adds up the moves of a frame: (3, 0) and (2, 1) make (5, 1). Done before the dispatch, so a
    // drag handler can already read the new sum.
    p.frameDelta = p.frameDelta + delta;
    if (SceneObject* target = p.pressed.Get(); target && target->ActiveInHierarchy())
        Dispatch(*target, Event::Drag, Data(pointerId, true, screenPoint, p.pressPosition, delta));
}

void UIEvents::PointerUp(Vector2 screenPoint, int pointerId) {
    if (!ValidPointer(pointerId)) return;
    PointerState& s = State();
    ScreenPointer& p = s.screen[pointerId];
    // Ignores an Up without a Down, including a second one for the same press.
    if (!p.down) return;
    RecordPoint(PointerListener::Kind::Up, screenPoint, pointerId);
    // Released before the calls below, so a handler that asks finds the pointer up.
    p.down = false;
    p.position = screenPoint;
    if (p.intercepted) {
        p.intercepted = false;
        // The interceptor may have been removed since it took the press; the UI gets no Up for it
        // either way.
        if (s.interceptor) s.interceptor->TakePointerUp(pointerId, screenPoint, ScreenSize());
        return;
    }
    SceneObject* target = p.pressed.Get();
    p.pressed.Reset();
    if (!target || !target->ActiveInHierarchy()) return;
    const PointerEventData data = Data(pointerId, true, screenPoint, p.pressPosition, {});
    Dispatch(*target, Event::Up, data);
    World* world = World::Current();
    // Tested after the Up handlers, on the UI as they left it: if they hide the target or open a
    // panel over the point, there is no click. Releasing away from the target gives an Up alone.
    if (world && target->ActiveInHierarchy() &&
        HandlerTarget(HitTest(*world, screenPoint, ScreenSize())) == target)
        Dispatch(*target, Event::Click, data);
}

bool UIEvents::IsPointerDown(int pointerId) {
    return ValidPointer(pointerId) && State().screen[pointerId].down;
}

bool UIEvents::ScreenArea(const SceneObject& object, UIArea& area) {
    // An element without a rect lays out as its parent's area, as the hit test does.
    const Vector2 screen = ScreenSize();
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (const Canvas* canvas = o->GetComponent<Canvas>()) {
            const float scale = canvas->ScaleFactor(screen);
            const UIArea units = canvas->Area(screen);
            // Back from units to pixels: at scale 2, a 960 unit wide canvas is 1920 pixels.
            area = {units.x * scale, units.y * scale, units.width * scale, units.height * scale};
            return true;
        }
        if (const UIRect* rect = o->GetComponent<UIRect>()) {
            area = rect->ScreenArea(screen);
            return true;
        }
    }
    return false;
}

// Goes through PointerDown and PointerUp, so the interceptor, the listener and the handlers see it
// as they see a finger.
PressResult UIEvents::Click(SceneObject& object) {
    Vector2 point;
    if (PressResult r = Reachable(object, point); !r) return r;
    const int id = FreeObjectPointer();
    if (id < 0) return Fail(Status::TooManyHeld);
    PointerDown(point, id);
    PointerUp(point, id);
    return {};
}

PressResult UIEvents::Press(SceneObject& object) {
    // Already held counts as success and sends no second Down.
    if (FindHold(object)) return {};
    Vector2 point;
    if (PressResult r = Reachable(object, point); !r) return r;
    const int id = FreeObjectPointer();
    if (id < 0) return Fail(Status::TooManyHeld);
    // Stored before the Down is sent, so a handler that runs during it finds the object held and
    // can release it.
    State().holds.push_back({Handle<SceneObject>(&object), id});
    PointerDown(point, id);
    return {};
}

PressResult UIEvents::Release(SceneObject& object) {
    PointerState& s = State();
    ObjectHold* h = FindHold(object);
    if (!h) return Fail(Status::NotHeld);
    // Copied first, because erasing the hold invalidates `h`.
    const int id = h->pointer;
    s.holds.erase(s.holds.begin() + (h - s.holds.data()));
    // Releases at the last position: after a drag that left the object the Up still arrives, but
    // no click follows.
    PointerUp(s.screen[id].position, id);
    return {};
}

PressResult UIEvents::Drag(SceneObject& object, Vector2 delta) {
    ObjectHold* h = FindHold(object);
    if (!h) return Fail(Status::NotHeld);
    const int id = h->pointer;
    // Deltas add to the pointer's current position, so successive drags accumulate.
    PointerMove(State().screen[id].position + delta, id);
    return {};
}

bool UIEvents::IsHeld(const SceneObject& object) {
    return FindHold(object) != nullptr || FindDirect(object) != nullptr;
}

// Needs only an active handler on or above the object; position, covering elements and the
// interceptor play no part.
bool UIEvents::ClickDirect(SceneObject& object) {
    SceneObject* target = HandlerTarget(&object);
    if (!target) return false;
    RecordDirect(PointerListener::Kind::Click, object, {});
    // Each handler may destroy the target, so the handle is asked again before the raw pointer is
    // used for the next event.
    const Handle<SceneObject> keep(target);
    const PointerEventData data = Data(-1, false, {}, {}, {});
    Dispatch(*target, Event::Down, data);
    if (keep && target->ActiveInHierarchy()) Dispatch(*target, Event::Up, data);
    if (keep && target->ActiveInHierarchy()) Dispatch(*target, Event::Click, data);
    return true;
}

bool UIEvents::PressDirect(SceneObject& object) {
    if (FindDirect(object)) return true;
    SceneObject* target = HandlerTarget(&object);
    if (!target) return false;
    RecordDirect(PointerListener::Kind::Hold, object, {});
    // Stored before the Down, as in Press. The dispatch then uses the local target, since a
    // handler may change the vector.
    State().direct.push_back({Handle<SceneObject>(&object), Handle<SceneObject>(target), {}});
    Dispatch(*target, Event::Down, Data(-1, false, {}, {}, {}));
    return true;
}

bool UIEvents::ReleaseDirect(SceneObject& object) {
    std::vector<DirectPress>& direct = State().direct;
    DirectPress* p = FindDirect(object);
    if (!p) return false;
    RecordDirect(PointerListener::Kind::Release, object, {});
    // Copied before the erase, which destroys the entry `p` points to.
    const Handle<SceneObject> target = p->target;
    direct.erase(direct.begin() + (p - direct.data()));
    if (SceneObject* t = target.Get(); t && t->ActiveInHierarchy())
        Dispatch(*t, Event::Up, Data(-1, false, {}, {}, {}));
    return true;
}

bool UIEvents::DragDirect(SceneObject& object, Vector2 delta) {
    DirectPress* p = FindDirect(object);
    if (!p) return false;
    RecordDirect(PointerListener::Kind::Drag, object, delta);
    // Summed before the dispatch, so the handler can read this movement through FrameDragDelta.
    p->frameDelta = p->frameDelta + delta;
    if (SceneObject* t = p->target.Get(); t && t->ActiveInHierarchy())
        Dispatch(*t, Event::Drag, Data(-1, false, {}, {}, delta));
    return true;
}

// Counts by the object that received the press, not the one the caller named: for a press on a
// button's label, ask for the button.
Vector2 UIEvents::FrameDragDelta(const SceneObject& object) {
    Vector2 sum;
    for (const ScreenPointer& p : State().screen)
        if (p.down && p.pressed == &object) sum = sum + p.frameDelta;
    for (const DirectPress& p : State().direct)
        if (p.target == &object) sum = sum + p.frameDelta;
    return sum;
}

void UIEvents::EndFrame() {
    PointerState& s = State();
    // Movement lasts one frame; without this, FrameDragDelta would keep growing for as long as the
    // press is held.
    for (ScreenPointer& p : s.screen) p.frameDelta = {};
    for (DirectPress& p : s.direct) p.frameDelta = {};
    // Presses of objects that are gone are forgotten; so are holds whose press has ended
    // (an interceptor came up, a new press on that pointer).
    std::erase_if(s.holds, [&](const ObjectHold& h) {
        if (h.requested && s.screen[h.pointer].down) return false;
        // Empties the slot as well, so the pointer is free for the next press by object.
        s.screen[h.pointer] = {};
        return true;
    });
    std::erase_if(s.direct, [](const DirectPress& p) { return !p.target; });
}

// Drops every press without sending an Up. The interceptor and the listener stay set.
void UIEvents::Reset() {
    PointerState& s = State();
    for (ScreenPointer& p : s.screen) p = {};
    s.holds.clear();
    s.direct.clear();
}

}  // namespace platform
