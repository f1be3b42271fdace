#pragma once
// The running game: every scene object, the two clocks, the frame, scene loading and
// quitting. One World is current at a time (World::Current()); engine calls made by
// components go to it.
//
// Frame order (Step):
//   clocks -> systems' BeginFrame (input, network) -> Start of components new since the
//   last frame -> fixed steps owed by game time (FixedUpdate, systems' FixedStep: physics
//   and trigger notifications) -> Update -> scheduled calls due -> timed routines due ->
//   tweens -> LateUpdate -> end of frame (destroys, scene load) -> systems' EndFrame and
//   Render.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tweener.h"

namespace platform {

class World;

// A shared object tree that Instantiate copies (the scene data's templates).
class Template : public Asset {
public:
    static constexpr const char* StaticKind = "Template";
    const char* Kind() const override { return StaticKind; }
    // Creates the tree under `parent` (null: a root) inside the world's build scope.
    virtual SceneObject* Build(World& world, SceneObject* parent) const = 0;
};

// Where scenes come from: the scene data loader, or a test's own builder.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Creates the named scene's objects in the world (the world holds a build scope). On
    // failure creates nothing and appends one line per error.
    virtual bool Build(World& world, std::string_view sceneName,
                       std::vector<std::string>& errors) = 0;
    // Scene names by build index.
    virtual std::span<const std::string> BuildOrder() const = 0;
};

// Engine services that take part in the frame (physics, input, HTTP, rendering, audio).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void BeginFrame(World&) {}
    virtual void FixedStep(World&, float /*step*/) {}
    virtual void EndFrame(World&) {}
    virtual void Render(World&) {}
};

struct FrameClock {
    double time = 0;       // game time: the sum of frame time x time scale
    double realTime = 0;   // real time since the world started
    double fixedTime = 0;  // game time reached by the fixed steps
    float deltaTime = 0;   // this frame's game time (the step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world engine calls go to; the most recently created live world.
    static World* Current();

    // --- Objects -------------------------------------------------------------------------
    // A new active object with only a Transform, as a root or under `parent`.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Deferred to the end of the frame; the object and its children go, OnDisable then
    // OnDestroy run, and every handle to them reads absent.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Marks the object's root to survive scene loads.
    void DontDestroyOnLoad(SceneObject* object);
    // A fresh copy of the template; Awake and OnEnable have run when it returns.
    SceneObject* Instantiate(const Template& source, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& source, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    std::span<const std::unique_ptr<SceneObject>> Roots() const { return roots_; }
    // Builds copies of the template now, so that as many later Instantiate calls of it take
    // one instead of building in the frame. Until taken a copy is outside the scene tree and
    // no hook of it has run; taken, it is attached and activated exactly as a fresh copy.
    // Unused copies go with the scene. Tops the spare copies up to `count`.
    void ReserveCopies(const std::shared_ptr<const Template>& source, size_t count);
    // Spare copies of the template not yet taken.
    size_t ReservedCopies(const Template& source) const;

    // First component of type T on an active object, depth-first over the roots.
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& root : roots_)
            if (T* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    // Every loaded component of type T, inactive objects included when asked.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& root : roots_) root->GetComponentsInChildren(out, includeInactive);
    }
    // First active object of that name, or a path from a root ("Canvas/Panel").
    SceneObject* Find(std::string_view nameOrPath) const;

    // Objects created while a scope is open get no hooks until it closes; then every new
    // tree is activated (Awake, OnEnable) in creation order.
    class BuildScope {
    public:
        explicit BuildScope(World& world);
        ~BuildScope();
        // Throws away what was built instead of activating it (a failed scene build).
        void Discard() { discard_ = true; }

    private:
        World& world_;
        bool discard_ = false;
    };

    // --- Frame -----------------------------------------------------------------------------
    void Step(double frameTime);
    const FrameClock& Clock() const { return clock_; }
    void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);

    RoutineScheduler& Routines() { return routines_; }
    InvokeScheduler& Invokes() { return invokes_; }
    Tweener& Tweens() { return tweens_; }

    // --- Scenes and quitting -------------------------------------------------------------
    void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* GetSceneSource() const { return sceneSource_; }
    // Loads at the end of this frame; the last request of a frame wins.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Loads now (start-up). False, with the errors on standard error, when it failed.
    bool LoadSceneNow(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int ActiveSceneBuildIndex() const { return activeBuildIndex_; }
    // Scene loads so far (systems that prepare a scene's data once per load read it).
    uint64_t SceneLoadCount() const { return sceneLoads_; }
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

private:
    friend class SceneObject;
    friend class Component;

    struct HookList {
        std::vector<Component*> items;
        size_t holes = 0;
    };

    void AttachNew(SceneObject* object, SceneObject* parent, std::unique_ptr<SceneObject> owned);
    void OnComponentAdded(Component& c);
    void RefreshHierarchy(SceneObject& object);
    void SyncTree(SceneObject& object);
    void Sync(Component& c);
    void AddToHookLists(Component& c);
    void RemoveFromHookLists(Component& c);
    void CompactHookLists();
    void RunStarts();
    void RunHook(int hook);
    void EndOfFrame();
    void ProcessDestroys();
    void TearDown(SceneObject& object);
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* component);
    void UnloadScene();
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    std::unique_ptr<SceneObject> TakeReservedCopy(const Template& source);
    SceneObject* AttachReservedCopy(std::unique_ptr<SceneObject> copy, SceneObject* parent);

    struct SpareCopies {
        std::shared_ptr<const Template> source;  // kept alive so its address stays its key
        std::vector<std::unique_ptr<SceneObject>> copies;  // built, never activated
    };

    FrameClock clock_;
    double fixedAccumulator_ = 0;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<SpareCopies> spareCopies_;
    HookList hooks_[3];  // Update, FixedUpdate, LateUpdate
    std::vector<Handle<Component>> pendingStart_, startScratch_;
    std::vector<Handle<Object>> pendingDestroy_, destroyScratch_;
    int buildDepth_ = 0;
    std::vector<Handle<SceneObject>> builtRoots_;
    std::vector<FrameSystem*> systems_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    Tweener tweens_;
    SceneSource* sceneSource_ = nullptr;
    std::string activeScene_;
    int activeBuildIndex_ = -1;
    uint64_t sceneLoads_ = 0;
    std::string pendingScene_;
    bool scenePending_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

// Clocks of the current world, for game code.
struct Time {
    static float DeltaTime() { return World::Current()->Clock().deltaTime; }
    static float UnscaledDeltaTime() { return World::Current()->Clock().unscaledDeltaTime; }
    static double GameTime() { return World::Current()->Clock().time; }
    static double RealTime() { return World::Current()->Clock().realTime; }
    static float TimeScale() { return World::Current()->Clock().timeScale; }
    static void TimeScale(float scale) { World::Current()->SetTimeScale(scale); }
    static float FixedDeltaTime() { return World::Current()->Clock().fixedDeltaTime; }
    static uint64_t FrameCount() { return World::Current()->Clock().frameCount; }
};

}  // namespace platform
