#include "platform/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshMemory.h"
#include "platform/physics/Collider.h"

namespace platform {

namespace {

constexpr int kMaxPolys = 512;
constexpr int kMaxCorners = 512;
constexpr int kMaxNodes = 4096;
// How far from the mesh a query point may be: wide sideways, very tall, so a point given
// at road height or at a marker above the ground still finds the ground below it.
constexpr float kSearchExtents[3] = {8.0f, 50.0f, 8.0f};

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Tiles built in one frame at most when the colliders change in play: a few hundred
// microseconds each, so that no frame waits long; the tiles not yet built keep answering as
// they were.
constexpr int kTilesPerFrame = 1;
constexpr int kNoLimit = 1 << 30;

void Build(struct Navigation& nav, int maxTiles);

// One world's mesh, its query object and the scratch the queries reuse. As a frame system it
// builds a freshly loaded scene's whole mesh before the scene's first frame runs, and gives
// each frame its budget of tiles for the changes in play. Outside a frame (tools, tests) and
// in a world that never loaded a scene, a query brings the whole mesh up to date.
struct Navigation final : FrameSystem {
    void BeginFrame(World& w) override {
        inFrame = true;
        tilesLeft = kTilesPerFrame;
        if (w.SceneLoadCount() == preparedLoad) return;
        preparedLoad = w.SceneLoadCount();
        if (builtVersion != Collider::NavigationVersion() || mesh.Pending()) Build(*this, kNoLimit);
    }
    void EndFrame(World&) override { inFrame = false; }

    const World* world = nullptr;
    uint64_t preparedLoad = 0;
    bool inFrame = false;  // queries outside a frame (tools, tests) bring it all up to date
    int tilesLeft = 0;
    uint64_t targetVersion = 0;  // the version the tiles are being built for
    uint64_t builtVersion = 0;   // Collider::NavigationVersion() the mesh was built at
    int buildCount = 0;
    int tileBuilds = 0;
    TiledNavMesh mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    bool queryReady = false;
    NavMeshInput input;  // kept between builds: collecting again reuses its storage
    dtPolyRef polys[kMaxPolys];
    float straight[kMaxCorners * 3];
    // Moves on whenever the mesh or its query may answer differently.
    uint64_t revision = 0;
    // The last path asked for and its answer, its corners left in `straight`: a route
    // asked again from where it was, with the mesh unchanged, is the same route.
    struct LastPath {
        bool valid = false;
        uint64_t revision = 0;
        Vector3 from, to;
        int areaMask = 0;
        bool found = false, partial = false;
        int cornerCount = 0;
    } last;
    // The mesh point found for the last path's end: a route's target mostly stands still
    // while the one who follows it moves.
    struct LastEnd {
        bool valid = false;
        uint64_t revision = 0;
        Vector3 to;
        int areaMask = 0;
        dtPolyRef ref = 0;
        float point[3] = {};
    } lastEnd;
};

// As for physics: a world gives no notice when it goes, so its entry stays until a world
// at the same address installs navigation again.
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

// Brings the mesh up to the scene's colliders: only the tiles whose ground or obstacles
// changed are built again.
void Build(Navigation& nav, int maxTiles) {
    const uint64_t version = Collider::NavigationVersion();
    ++nav.revision;
    if (nav.targetVersion != version) ++nav.buildCount;
    nav.targetVersion = version;
    NavMeshBuilder::Collect(*nav.world, nav.input);
    const int built = nav.mesh.Update(nav.input, NavMeshAgent{}, maxTiles);
    nav.tileBuilds += built;
    if (!nav.mesh.Pending()) nav.builtVersion = version;
    if (!nav.mesh.Replaced() && nav.queryReady) return;
    nav.queryReady = false;
    if (!nav.mesh.Mesh()) return;
    if (!nav.query) nav.query.reset(dtAllocNavMeshQuery());
    nav.queryReady = nav.query && dtStatusSucceed(nav.query->init(nav.mesh.Mesh(), kMaxNodes));
}

// The mesh as of the scene's current colliders; null when there is none.
dtNavMeshQuery* Ready(Navigation* nav) {
    if (!nav) return nullptr;
    if (nav->builtVersion != Collider::NavigationVersion() || nav->mesh.Pending()) {
        // A world built in code, without a scene load, gets its mesh whole when asked.
        if (!nav->inFrame || nav->world->SceneLoadCount() == 0)
            Build(*nav, kNoLimit);
        else if (nav->tilesLeft > 0) {
            const int before = nav->tileBuilds;
            Build(*nav, nav->tilesLeft);
            nav->tilesLeft -= std::max(1, nav->tileBuilds - before);
        }
    }
    return nav->queryReady ? nav->query.get() : nullptr;
}

// Exactly the same point: a memo must not answer for a point merely near.
bool SamePoint(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

dtQueryFilter Filter(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

}  // namespace

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    path.Clear();
    Navigation* nav = Current();
    dtNavMeshQuery* query = Ready(nav);
    if (!query) return false;
    auto give = [&](int cornerCount, bool partial) {
        path.corners_.resize(static_cast<size_t>(cornerCount));
        for (int i = 0; i < cornerCount; ++i)
            path.corners_[i] = {nav->straight[3 * i], nav->straight[3 * i + 1],
                                nav->straight[3 * i + 2]};
        path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    };
    Navigation::LastPath& last = nav->last;
    if (last.valid && last.revision == nav->revision && last.areaMask == areaMask &&
        SamePoint(last.from, from) && SamePoint(last.to, to)) {
        if (!last.found) return false;
        give(last.cornerCount, last.partial);
        return true;
    }
    last = {true, nav->revision, from, to, areaMask};
    const dtQueryFilter filter = Filter(areaMask);

    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPoint[3], endPoint[3];
    Navigation::LastEnd& lastEnd = nav->lastEnd;
    if (!(lastEnd.valid && lastEnd.revision == nav->revision && lastEnd.areaMask == areaMask &&
          SamePoint(lastEnd.to, to))) {
        lastEnd = {true, nav->revision, to, areaMask};
        if (dtStatusFailed(
                query->findNearestPoly(end, kSearchExtents, &filter, &lastEnd.ref, lastEnd.point)))
            lastEnd.ref = 0;
    }
    endRef = lastEnd.ref;
    std::copy(lastEnd.point, lastEnd.point + 3, endPoint);
    if (dtStatusFailed(
            query->findNearestPoly(start, kSearchExtents, &filter, &startRef, startPoint)) ||
        !startRef || !endRef)
        return false;

    int polyCount = 0;
    const dtStatus found = query->findPath(startRef, endRef, startPoint, endPoint, &filter,
                                           nav->polys, &polyCount, kMaxPolys);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    // A partial path ends at the point of its last polygon nearest the end.
    const bool partial = nav->polys[polyCount - 1] != endRef;
    if (partial) query->closestPointOnPoly(nav->polys[polyCount - 1], endPoint, endPoint, nullptr);

    int cornerCount = 0;
    if (dtStatusFailed(query->findStraightPath(startPoint, endPoint, nav->polys, polyCount,
                                               nav->straight, nullptr, nullptr, &cornerCount,
                                               kMaxCorners)) ||
        cornerCount == 0)
        return false;
    last.found = true;
    last.partial = partial;
    last.cornerCount = cornerCount;
    give(cornerCount, partial);
    return true;
}

bool NavMesh::SamplePosition(Vector3 position, Vector3& result, float maxDistance) {
    dtNavMeshQuery* query = Ready(Current());
    if (!query || !(maxDistance > 0)) return false;
    const dtQueryFilter filter = Filter(AllAreas);
    const float center[3] = {position.x, position.y, position.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref)
        return false;
    const Vector3 p{nearest[0], nearest[1], nearest[2]};
    if (Vector3::Distance(p, position) > maxDistance) return false;
    result = p;
    return true;
}

bool NavMesh::Rebuild() {
    return Ready(Current()) != nullptr;
}

int NavMesh::BuildCount() {
    const Navigation* nav = Current();
    return nav ? nav->buildCount : 0;
}

int NavMesh::TileBuildCount() {
    const Navigation* nav = Current();
    return nav ? nav->tileBuilds : 0;
}

int NavMesh::TileCount() {
    const Navigation* nav = Current();
    return nav ? nav->mesh.TileCount() : 0;
}

bool NavMesh::UpToDate() {
    const Navigation* nav = Current();
    return nav && nav->builtVersion == Collider::NavigationVersion() && !nav->mesh.Pending();
}

void InstallNavigation(World& world) {
    navmemory::Install();
    auto& registry = Registry();
    std::erase_if(registry, [&](const auto& n) {
        if (n->world != &world) return false;
        world.RemoveSystem(n.get());
        return true;
    });
    auto nav = std::make_unique<Navigation>();
    nav->world = &world;
    nav->preparedLoad = world.SceneLoadCount();
    world.AddSystem(nav.get());
    registry.push_back(std::move(nav));
}

}  // namespace platform
