/*
 * Moves scene nodes between owning lists, the parent's children or the world's roots, then updates
 * placement and active state; also finds descendants by name path.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/World.h"

namespace platform {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then components, the Transform last: a component's destructor may
    // still look at its object.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::Reflect(ClassBuilder<SceneObject>& b) {
    b.Method<&SceneObject::SetActive>("SetActive");
}
TB_REGISTER_CLASS(SceneObject)

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Starts at `parent` itself, so self-parenting is refused too; null skips the loop.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before detaching, while the old parent still determines the world placement.
    const Vector3 position = transform_->Position();
    const Quaternion rotation = transform_->Rotation();
    std::unique_ptr<SceneObject> owned = world_->Detach(*this);
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(owned));
    else
        world_->roots_.push_back(std::move(owned));
    if (worldPositionStays) transform_->SetPositionAndRotation(position, rotation);
    transform_->MarkChanged();
    if (building_) return;
    // Kept to compare after the refresh, so the tree is synced only when its effective active
    // state changed.
    const bool was = activeInHierarchy_;
    world_->RefreshHierarchy(*this);
    if (was != activeInHierarchy_) world_->SyncTree(*this);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const SceneObject* next = nullptr;
        // Takes the first match without backtracking: with two "Body" children, "Body/Hat" gives
        // null if only the second has a Hat.
        for (const auto& child : current->children_)
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path arrives here at once and returns this object.
    return const_cast<SceneObject*>(current);
}

// Includes the root's name, whereas FindChild paths begin below the starting object.
std::string SceneObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

}  // namespace platform
