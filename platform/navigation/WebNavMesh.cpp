// The web's navigation: NavMesh over the portable WalkableGrid, as Detour has no web build
// here. The walkable ground comes from the same collector as the desktop's (NavMeshCollect).
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/WalkableGrid.h"
#include "platform/physics/Collider.h"

namespace platform {

namespace {

// How far from the ground a query point may be, as on the desktop.
constexpr Vector3 kSearchExtents{8.0f, 50.0f, 8.0f};

struct Navigation {
    const World* world = nullptr;
    uint64_t builtVersion = 0;
    int buildCount = 0;
    NavMeshInput input;
    WalkableGrid grid;
};

// As on the desktop: an entry stays until a world at the same address installs again.
std::vector<std::unique_ptr<Navigation>>& Registry() {
    static auto* registry = new std::vector<std::unique_ptr<Navigation>>();  // never destroyed
    return *registry;
}

Navigation* Current() {
    const World* world = World::Current();
    if (!world) return nullptr;
    for (auto& n : Registry())
        if (n->world == world) return n.get();
    return nullptr;
}

WalkableGrid* Ready(Navigation* nav) {
    if (!nav) return nullptr;
    if (nav->builtVersion != Collider::NavigationVersion()) {
        nav->builtVersion = Collider::NavigationVersion();
        ++nav->buildCount;
        NavMeshBuilder::Collect(*nav->world, nav->input);
        nav->grid.Build(nav->input, NavMeshAgent{});
        nav->input = {};
    }
    return nav->grid.Empty() ? nullptr : &nav->grid;
}

}  // namespace

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    path.Clear();
    WalkableGrid* grid = Ready(Current());
    if (!grid || !(areaMask & 1)) return false;  // the ground is area 0
    path.status_ = grid->FindPath(from, to, kSearchExtents, path.corners_);
    return path.status_ != NavMeshPathStatus::PathInvalid;
}

bool NavMesh::SamplePosition(Vector3 position, Vector3& result, float maxDistance) {
    const WalkableGrid* grid = Ready(Current());
    Vector3 nearest;
    if (!grid || !(maxDistance > 0) ||
        !grid->Nearest(position, {maxDistance, maxDistance, maxDistance}, nearest) ||
        Vector3::Distance(nearest, position) > maxDistance)
        return false;
    result = nearest;
    return true;
}

bool NavMesh::Rebuild() {
    return Ready(Current()) != nullptr;
}

int NavMesh::BuildCount() {
    const Navigation* nav = Current();
    return nav ? nav->buildCount : 0;
}

void InstallNavigation(World& world) {
    auto& registry = Registry();
    std::erase_if(registry, [&](const auto& n) { return n->world == &world; });
    auto nav = std::make_unique<Navigation>();
    nav->world = &world;
    registry.push_back(std::move(nav));
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
