#pragma once
// A node of the scene: name, tag, layer, active flag, parent and children, a Transform
// and components. Objects are created and destroyed through World; the object owns its
// children and components.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class World;

class SceneObject final : public Object {
public:
    using Base = void;
    static constexpr const char* ClassName = "SceneObject";
    static void Reflect(ClassBuilder<SceneObject>& builder);
    const ClassInfo& Class() const override { return ClassInfoOf<SceneObject>(); }

    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }  // exact
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable / OnDisable (and a first Awake) on every component whose state changes.
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }
    // True from the Destroy call until the end of the frame, when the object goes.
    bool IsDestroyRequested() const { return destroyRequested_; }

    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    // Room for `extra` more children, so that adding them later takes no allocation.
    void ReserveChildren(size_t extra) { children_.reserve(children_.size() + extra); }
    SceneObject* Child(size_t index) const { return children_[index].get(); }
    // Re-parents under `parent` (null: a root). Keeps the world placement when asked.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // Descendant by a path of names ("Body/Hat"); null when absent.
    SceneObject* FindChild(std::string_view path) const;
    // Names from the root down, joined by '/'.
    std::string Path() const;

    std::span<const std::unique_ptr<Component>> Components() const { return components_; }
    Component* AddComponent(const ClassInfo& type);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(ClassInfoOf<T>()));
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    SceneObject(World& world, std::string name);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object enters the world
    bool destroyRequested_ = false;
    bool surviveSceneLoad_ = false;
    bool building_ = false;  // created inside an open build scope
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
