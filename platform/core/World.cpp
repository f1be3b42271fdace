/*
 * Owns the scene tree and runs the lifecycle of its components. Sync compares what a component
 * should be with what it is and calls Awake, OnEnable and OnDisable; activation, enabling, builds
 * and teardown all go through it. Step drives a frame: clocks, Starts, fixed steps, Update,
 * invokes, routines, tweens, LateUpdate, destroys, a requested scene load, then rendering. Hooks
 * may change the world during these walks, so removals leave holes in the hook lists, destroys are
 * queued through handles, and new trees stay marked as building until the outermost build scope
 * closes.
 */
#include "platform/core/World.h"

#include "platform/core/Guarded.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace platform {

namespace {
World* gCurrent = nullptr;
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

template <class F>
void Guarded(const Component& c, const char* hook, F&& call) {
    platform::Guarded(&c, hook, std::forward<F>(call));
}

// The position here is the hook number used throughout: it indexes hooks_ and hookIndex_ and is
// what RunHook takes.
constexpr uint32_t kHookBits[3] = {HookUpdate, HookFixedUpdate, HookLateUpdate};
}  // namespace

namespace detail {
uint64_t CurrentFrame() {
    return gCurrent ? gCurrent->Clock().frameCount : 0;
}
double CurrentGameTime() {
    return gCurrent ? gCurrent->Clock().time : 0;
}
double CurrentRealTime() {
    return gCurrent ? gCurrent->Clock().realTime : 0;
}
}  // namespace detail

World::World() {
    LiveWorlds().push_back(this);
    gCurrent = this;
}

World::~World() {
    // Hooks that run during the teardown must see this world as the current one, even if a newer
    // world exists.
    gCurrent = this;
    // Everything goes, survivors too; hooks run as for a scene unload.
    for (auto& root : roots_) root->surviveSceneLoad_ = false;
    scenePending_ = false;
    UnloadScene();
    routines_.StopEverything();
    auto& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The newest world still alive takes over, or none.
    gCurrent = live.empty() ? nullptr : live.back();
}

World* World::Current() {
    return gCurrent;
}

// --- Objects -----------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* object = owned.get();
    // transform_ is still null during this call, so AddComponent does not sync the Transform.
    // AttachNew does that once the object has its place in the tree.
    object->transform_ = static_cast<Transform*>(object->AddComponent(ClassInfoOf<Transform>()));
    AttachNew(object, parent, std::move(owned));
    return object;
}

void World::AttachNew(SceneObject* object, SceneObject* parent,
                      std::unique_ptr<SceneObject> owned) {
    object->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(owned));
    else
        roots_.push_back(std::move(owned));
    if (buildDepth_ > 0) {
        // Activated with its whole new tree when the build scope closes.
        object->building_ = true;
        // Only the top of a new tree is listed, since its descendants are reached through it. An
        // object added under a parent that is already live counts as a top.
        if (!parent || !parent->building_) builtRoots_.push_back(object);
        return;
    }
    object->activeInHierarchy_ = object->activeSelf_ && (!parent || parent->activeInHierarchy_);
    SyncTree(*object);
}

Component* SceneObject::AddComponent(const ClassInfo& type) {
    if (!type.create) {
        std::fprintf(stderr, "cannot add %s: it is not a component class\n", type.name.c_str());
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (transform_) world_->OnComponentAdded(*raw);
    return raw;
}

void World::OnComponentAdded(Component& c) {
    if (c.owner_->building_) return;  // part of a tree being built
    Sync(c);
}

void World::Destroy(SceneObject* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    // The object lives on until ProcessDestroys. If it is freed before its turn, for example along
    // with its parent, the handle reads as absent and is skipped.
    pendingDestroy_.push_back(Handle<Object>(object));
}

void World::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    if (component == component->owner_->transform_) {
        std::fprintf(stderr, "a Transform cannot be destroyed; destroy its object instead\n");
        return;
    }
    component->destroyRequested_ = true;
    pendingDestroy_.push_back(Handle<Object>(component));
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    while (object->parent_) object = object->parent_;
    // UnloadScene looks at roots only, so the mark goes on the topmost ancestor and keeps that
    // whole tree.
    object->surviveSceneLoad_ = true;
}

SceneObject* World::Instantiate(const Template& source, SceneObject* parent) {
    SceneObject* root = nullptr;
    {
        // The scope closes before the return, so Awake and OnEnable have run by the time the
        // caller gets the root, unless an outer scope is still open.
        BuildScope scope(*this);
        if (std::unique_ptr<SceneObject> copy = TakeReservedCopy(source))
            root = AttachReservedCopy(std::move(copy), parent);
        else
            root = source.Build(*this, parent);
    }
    return root;
}

SceneObject* World::Instantiate(const Template& source, Vector3 position, Quaternion rotation,
                                SceneObject* parent) {
    SceneObject* root = nullptr;
    {
        BuildScope scope(*this);
        if (std::unique_ptr<SceneObject> copy = TakeReservedCopy(source))
            root = AttachReservedCopy(std::move(copy), parent);
        else
            root = source.Build(*this, parent);
        // Placed while the scope is open, so that Awake already sees the final position and
        // rotation.
        if (root) root->GetTransform().SetPositionAndRotation(position, rotation);
    }
    return root;
}

void World::ReserveCopies(const std::shared_ptr<const Template>& source, size_t count) {
    if (!source) return;
    auto it = std::find_if(spareCopies_.begin(), spareCopies_.end(),
                           [&](const SpareCopies& s) { return s.source == source; });
    if (it == spareCopies_.end()) {
        spareCopies_.push_back({source, {}});
        it = spareCopies_.end() - 1;
    }
    auto& copies = it->copies;
    // `count` is a total, not an addition: with 3 spare copies and a count of 5, two more are
    // built.
    if (copies.size() >= count) return;
    copies.reserve(count);
    // A copy may end up a root of its own (set free of its parent).
    roots_.reserve(roots_.size() + (count - copies.size()));
    while (copies.size() < count) {
        // Built inside a scope of its own that never closes over it: the copy keeps its
        // building mark, so no hook runs and no system hears of it until it is taken.
        const size_t mark = builtRoots_.size();
        ++buildDepth_;
        SceneObject* root = source->Build(*this, nullptr);
        --buildDepth_;
        const size_t made = builtRoots_.size() - mark;
        // Takes the copy off the list of built roots; otherwise an enclosing build scope would
        // activate it on closing.
        builtRoots_.resize(mark);
        if (!root || made != 1) {
            // A template of several roots cannot be handed out as one copy: drop what it made.
            if (root) Detach(*root);
            return;
        }
        // Detaching takes the copy out of roots_, so neither Find nor a frame's walks can reach it
        // while it is spare.
        copies.push_back(Detach(*root));
    }
}

size_t World::ReservedCopies(const Template& source) const {
    for (const SpareCopies& s : spareCopies_)
        if (s.source.get() == &source) return s.copies.size();
    return 0;
}

std::unique_ptr<SceneObject> World::TakeReservedCopy(const Template& source) {
    for (SpareCopies& s : spareCopies_) {
        // Templates are matched by address. With no copy left the result is null and the caller
        // builds a new one.
        if (s.source.get() != &source || s.copies.empty()) continue;
        std::unique_ptr<SceneObject> copy = std::move(s.copies.back());
        s.copies.pop_back();
        return copy;
    }
    return nullptr;
}

SceneObject* World::AttachReservedCopy(std::unique_ptr<SceneObject> copy, SceneObject* parent) {
    // Still marked as building: activated with the caller's build scope, as a fresh copy.
    SceneObject* root = copy.get();
    AttachNew(root, parent, std::move(copy));
    // The copy's stamps date from when it was reserved. A new one on the root is enough, because
    // ChainStamp takes the latest stamp along the chain and so moves on for the descendants too.
    root->GetTransform().MarkChanged();
    return root;
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    // "Car/Wheels/FrontLeft" looks for active roots named "Car" and asks each for
    // "Wheels/FrontLeft", going on to the next root of that name when the rest is not found. A
    // plain name is searched depth first, and an inactive object hides everything below it.
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        for (const auto& root : roots_)
            if (root->activeInHierarchy_ && root->name_ == first)
                if (SceneObject* o = root->FindChild(nameOrPath.substr(slash + 1));
                    o && o->activeInHierarchy_)
                    return o;
        return nullptr;
    }
    struct Search {
        static SceneObject* In(SceneObject& o, std::string_view name) {
            if (!o.ActiveInHierarchy()) return nullptr;
            if (o.Name() == name) return &o;
            for (size_t i = 0; i < o.ChildCount(); ++i)
                if (SceneObject* found = In(*o.Child(i), name)) return found;
            return nullptr;
        }
    };
    for (const auto& root : roots_)
        if (SceneObject* o = Search::In(*root, nameOrPath)) return o;
    return nullptr;
}

World::BuildScope::BuildScope(World& world) : world_(world) {
    ++world_.buildDepth_;
}

World::BuildScope::~BuildScope() {
    // Scopes nest, and only the outermost one activates or discards what was built.
    if (--world_.buildDepth_ > 0) return;
    std::vector<Handle<SceneObject>> built;
    // Taken out before any hook runs, as a hook may open a build scope of its own and fill
    // builtRoots_ again.
    built.swap(world_.builtRoots_);
    if (discard_) {
        for (auto& h : built)
            if (SceneObject* o = h.Get()) world_.Detach(*o);  // dropped without hooks
        return;
    }
    struct Clear {
        static void Building(SceneObject& o) {
            o.building_ = false;
            for (size_t i = 0; i < o.ChildCount(); ++i) Building(*o.Child(i));
        }
    };
    // Every mark is cleared before the first hook runs. Otherwise a hook that activates or extends
    // another of the new trees would have its change put off as if that tree were still being
    // built.
    for (auto& h : built)
        if (SceneObject* o = h.Get()) Clear::Building(*o);
    for (auto& h : built) {
        SceneObject* o = h.Get();
        if (!o) continue;
        // The whole tree gets its active state first, so a hook that asks about a child or sibling
        // sees the final answer.
        world_.RefreshHierarchy(*o);
        world_.SyncTree(*o);
    }
    // The list's storage goes back for the next build, unless a hook started one meanwhile.
    built.clear();
    if (world_.builtRoots_.empty() && world_.builtRoots_.capacity() < built.capacity())
        world_.builtRoots_.swap(built);
}

// --- Activation --------------------------------------------------------------------------

void World::RefreshHierarchy(SceneObject& object) {
    // Reads the parent's state, so the walk must go from the top down.
    object.activeInHierarchy_ =
        object.activeSelf_ && (!object.parent_ || object.parent_->activeInHierarchy_);
    for (auto& child : object.children_) RefreshHierarchy(*child);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (building_) return;  // applied when the build closes
    world_->RefreshHierarchy(*this);
    world_->SyncTree(*this);
}

void World::SyncTree(SceneObject& object) {
    // Hooks may change the tree: walk by index and re-check.
    for (size_t i = 0; i < object.components_.size(); ++i) Sync(*object.components_[i]);
    for (size_t i = 0; i < object.children_.size(); ++i) SyncTree(*object.children_[i]);
}

void World::Sync(Component& c) {
    SceneObject& owner = *c.owner_;
    // Awake depends on the object being active, not on the component being enabled. The flag is
    // set before the call, so a nested Sync cannot run it twice.
    if (owner.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    const bool want = owner.activeInHierarchy_ && c.enabled_;
    if (want && !c.on_) {
        c.on_ = true;
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
        // OnEnable may have switched the component off again, in which case a nested Sync has
        // already run OnDisable. A component that has started rejoins the hook lists at once; a
        // new one waits for RunStarts, so it gets no Update before its Start.
        if (c.on_) {
            if (c.started_)
                AddToHookLists(c);
            else
                pendingStart_.push_back(Handle<Component>(&c));
        }
    } else if (!want && c.on_) {
        c.on_ = false;
        RemoveFromHookLists(c);
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    // Disabling just the component leaves its routines running; they stop when the object becomes
    // inactive.
    if (!owner.activeInHierarchy_ && c.routineCount_ > 0) routines_.StopAll(c);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_->building_) owner_->world_->Sync(*this);
}

void World::AddToHookLists(Component& c) {
    const uint32_t hooks = c.Class().hooks;
    for (int h = 0; h < 3; ++h) {
        // An index of 0 or more means the component is already in that list, so adding it again
        // does nothing.
        if (!(hooks & kHookBits[h]) || c.hookIndex_[h] >= 0) continue;
        c.hookIndex_[h] = static_cast<int32_t>(hooks_[h].items.size());
        hooks_[h].items.push_back(&c);
    }
}

void World::RemoveFromHookLists(Component& c) {
    for (int h = 0; h < 3; ++h) {
        if (c.hookIndex_[h] < 0) continue;
        // The slot is emptied rather than erased, because RunHook may be walking this list by
        // index and the other components must keep their places.
        hooks_[h].items[c.hookIndex_[h]] = nullptr;
        c.hookIndex_[h] = -1;
        ++hooks_[h].holes;
    }
}

// Closes the holes and keeps the call order: in [A, null, B], B moves from slot 2 to slot 1 and
// its hookIndex_ follows. As slots shift, it must not run during a RunHook walk.
void World::CompactHookLists() {
    for (int h = 0; h < 3; ++h) {
        HookList& list = hooks_[h];
        if (list.holes == 0) continue;
        size_t out = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->hookIndex_[h] = static_cast<int32_t>(out);
            list.items[out++] = c;
        }
        list.items.resize(out);
        list.holes = 0;
    }
}

// --- The frame ---------------------------------------------------------------------------

void World::Step(double frameTime) {
    World* outer = gCurrent;
    gCurrent = this;

    // Clocks. Game time is capped per frame so a stall does not fast-forward the game.
    const float real = static_cast<float>(frameTime < 0 ? 0 : frameTime);
    // The cap comes before the time scale: a frame of 0.5 s with a maximum of 0.1 and a scale of 2
    // moves game time by 0.2 and real time by 0.5.
    const float capped = std::min(real, clock_.maximumDeltaTime);
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = real;
    clock_.realTime += real;
    const float delta = capped * clock_.timeScale;
    clock_.deltaTime = delta;
    clock_.time += delta;

    for (FrameSystem* s : systems_) s->BeginFrame(*this);

    // Start, once, for every component enabled since the last frame.
    RunStarts();

    // Fixed steps: as many as the game time owes.
    fixedAccumulator_ += delta;
    const double step = clock_.fixedDeltaTime;
    // With a fixed step of 0.02, a delta of 0.05 gives two steps and leaves 0.01 for the next
    // frame. The small margin lets a sum that rounding left just short count as a whole step.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        clock_.fixedTime += step;
        // Hooks in a fixed step read the step's length as deltaTime; the frame's own value is put
        // back before Update.
        clock_.deltaTime = clock_.fixedDeltaTime;
        RunHook(1);
        for (FrameSystem* s : systems_) s->FixedStep(*this, clock_.fixedDeltaTime);
        clock_.deltaTime = delta;
    }

    RunHook(0);  // Update
    invokes_.RunDue(clock_.time);
    routines_.ResumeDue(clock_.frameCount, clock_.time, clock_.realTime);
    tweens_.Advance(clock_.deltaTime, clock_.unscaledDeltaTime);
    RunHook(2);  // LateUpdate

    // End of frame: destroys, then a requested scene load.
    EndOfFrame();

    for (FrameSystem* s : systems_) s->EndFrame(*this);
    for (FrameSystem* s : systems_) s->Render(*this);
    gCurrent = outer ? outer : this;
}

void World::RunStarts() {
    startScratch_.clear();
    startScratch_.swap(pendingStart_);  // Starts queued by a Start wait for the next frame
    for (const Handle<Component>& h : startScratch_) {
        Component* c = h.Get();
        // A component switched off before its Start is dropped here and queued again by Sync when
        // it is next enabled. One switched off and on again may be queued twice; started_ stops
        // the second run.
        if (!c || c->started_ || !c->on_) continue;
        c->started_ = true;
        Guarded(*c, "Start", [&] { c->Start(); });
        // Start may have disabled its own component, which then must not receive frame hooks.
        if (c->on_) AddToHookLists(*c);
    }
    startScratch_.clear();
}

void World::RunHook(int hook) {
    std::vector<Component*>& items = hooks_[hook].items;
    const size_t n = items.size();  // joined during this walk: first called next frame
    for (size_t i = 0; i < n; ++i) {
        // Read by index each time, since a hook may add components and move the vector's storage.
        // A hole means the component left the list.
        Component* c = items[i];
        if (!c) continue;
        switch (hook) {
            case 0:
                Guarded(*c, "Update", [c] { c->Update(); });
                break;
            case 1:
                Guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
                break;
            default:
                Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); });
                break;
        }
    }
}

void World::EndOfFrame() {
    ProcessDestroys();
    CompactHookLists();

    if (scenePending_) {
        // The request is cleared before loading, so a LoadScene call made by the new scene's hooks
        // is kept for the end of the next frame.
        scenePending_ = false;
        std::string name;
        name.swap(pendingScene_);
        LoadSceneNow(name);
    }
}

void World::ProcessDestroys() {
    // Destroys requested by the hooks of this pass are handled in a further pass, before the frame
    // goes on.
    while (!pendingDestroy_.empty()) {
        destroyScratch_.clear();
        destroyScratch_.swap(pendingDestroy_);
        for (const Handle<Object>& h : destroyScratch_) {
            Object* o = h.Get();
            if (!o) continue;
            if (auto* object = dynamic_cast<SceneObject*>(o))
                DestroyNow(object);
            else
                DestroyNow(static_cast<Component*>(o));
        }
    }
    destroyScratch_.clear();
}

void World::TearDown(SceneObject& object) {
    // Every OnDisable of the tree first, then every OnDestroy, as a scene unload does.
    struct Walk {
        static void Disable(World& w, SceneObject& o) {
            o.activeInHierarchy_ = false;
            // Makes World::Destroy ignore requests that the hooks make for objects already going.
            o.destroyRequested_ = true;
            for (size_t i = 0; i < o.components_.size(); ++i) w.Sync(*o.components_[i]);
            for (size_t i = 0; i < o.children_.size(); ++i) Disable(w, *o.children_[i]);
        }
        static void Destroy(World& w, SceneObject& o) {
            for (size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                // Ends routines that an OnDisable hook may have started since Sync stopped the
                // earlier ones.
                w.routines_.StopAll(c);
                // A component that never had its Awake gets no OnDestroy either.
                if (c.awoken_) {
                    c.awoken_ = false;  // OnDestroy runs once
                    Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            }
            for (size_t i = 0; i < o.children_.size(); ++i) Destroy(w, *o.children_[i]);
        }
    };
    Walk::Disable(*this, object);
    Walk::Destroy(*this, object);
}

// Hands ownership to the caller, so dropping the result frees the tree without running hooks;
// discarded builds rely on this. The object must be in its parent's list or in roots_.
std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    return owned;
}

void World::DestroyNow(SceneObject* object) {
    TearDown(*object);
    // Hooks may have re-parented it; detach from wherever it is now.
    std::unique_ptr<SceneObject> owned = Detach(*object);
    owned.reset();
}

void World::DestroyNow(Component* c) {
    SceneObject& owner = *c->owner_;
    // With enabled_ off, Sync takes a running component out of the hook lists and calls OnDisable.
    // This must come before the erase below, as the lists hold plain pointers.
    c->enabled_ = false;
    Sync(*c);
    routines_.StopAll(*c);
    if (c->awoken_) {
        c->awoken_ = false;
        Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    // Looked up only now, because the hooks above may have changed the component list.
    auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                           [&](auto& p) { return p.get() == c; });
    if (it != owner.components_.end()) owner.components_.erase(it);
}

// --- Scenes ------------------------------------------------------------------------------

void World::LoadScene(std::string_view name) {
    // Only one request is held, so the last call in a frame wins.
    pendingScene_.assign(name);
    scenePending_ = true;
}

void World::LoadScene(int buildIndex) {
    // Without a scene source the order is empty, and every index is refused.
    auto order = sceneSource_ ? sceneSource_->BuildOrder() : std::span<const std::string>{};
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= order.size()) {
        std::fprintf(stderr, "no scene at build index %d\n", buildIndex);
        return;
    }
    LoadScene(order[buildIndex]);
}

void World::UnloadScene() {
    // Survivors stay; every other root is torn down as one, then freed.
    std::vector<SceneObject*> doomed;
    for (auto& root : roots_)
        if (!root->surviveSceneLoad_) doomed.push_back(root.get());
    // Every doomed root runs its hooks before the first one is freed, so an OnDestroy can still
    // reach objects in the other roots.
    for (SceneObject* o : doomed) TearDown(*o);
    std::vector<std::unique_ptr<SceneObject>> owned;
    for (SceneObject* o : doomed) owned.push_back(Detach(*o));
    owned.clear();
    // Destroys requested by the teardown hooks.
    ProcessDestroys();
    CompactHookLists();
    // Spare copies never ran a hook: they are dropped as a discarded build is.
    spareCopies_.clear();
}

bool World::LoadSceneNow(std::string_view name) {
    World* outer = gCurrent;
    gCurrent = this;
    // The old scene goes before the new one is built, so a failed load does not bring it back.
    UnloadScene();
    ++sceneLoads_;
    bool ok = false;
    if (!sceneSource_) {
        std::fprintf(stderr, "cannot load scene \"%.*s\": no scene source\n",
                     static_cast<int>(name.size()), name.data());
    } else {
        activeScene_.assign(name);
        auto order = sceneSource_->BuildOrder();
        auto it = std::find(order.begin(), order.end(), name);
        // A scene outside the build order can still be loaded by name; its index is then -1.
        activeBuildIndex_ = it == order.end() ? -1 : static_cast<int>(it - order.begin());
        std::vector<std::string> errors;
        // Closes at the end of this block, so the new scene's hooks run with this world current
        // and the active scene's name already set.
        BuildScope scope(*this);
        ok = sceneSource_->Build(*this, name, errors);
        if (!ok) {
            scope.Discard();
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            std::fprintf(stderr, "scene \"%.*s\" was not loaded\n", static_cast<int>(name.size()),
                         name.data());
        }
    }
    if (!ok) Quit(1);
    gCurrent = outer ? outer : this;
    return ok;
}

void World::Quit(int exitCode) {
    // The first request decides the exit code: a failed load after Quit(0) still leaves 0.
    if (!quitRequested_) exitCode_ = exitCode;
    quitRequested_ = true;
}

void World::AddSystem(FrameSystem* system) {
    // Systems are called in the order they were added. Only the pointer is kept, so a system must
    // be removed before it is freed.
    systems_.push_back(system);
}

void World::RemoveSystem(FrameSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

}  // namespace platform
