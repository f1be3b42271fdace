// The portable navigation backend (the web's) against the Detour one, over the same scenes:
// both give paths that start and end where asked, stay on the ground and keep clear of the
// obstacles, or the same kind of partial path or none. The corners may differ.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/WalkableGrid.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace platform {
namespace {

constexpr Vector3 kExtents{8.0f, 50.0f, 8.0f};

struct Box {
    Vector3 position, size;
    bool walkable;
};

// A ground-plane rectangle no path may cross.
struct Keepout {
    Vector3 min, max;
};

struct GridCase {
    const char* name;
    std::vector<Box> boxes;
    Vector3 from, to;
    NavMeshPathStatus status;
    std::vector<Keepout> keepouts = {};
    float groundY = 0;       // the height the corners stay at
    size_t maxCorners = 64;  // a straight walk has 2
    float partialMinZ = 0;   // a partial path ends beyond this z...
    float partialMaxZ = 0;   // ...and before this one
};

// 40 x 40 with its top at y = 0.
const Box kField{{0, -0.5f, 0}, {40, 1, 40}, true};

bool Crosses(Vector3 p, Vector3 q, const Keepout& k) {
    constexpr int kSamples = 400;
    for (int i = 0; i <= kSamples; ++i) {
        const Vector3 s = Vector3::Lerp(p, q, float(i) / kSamples);
        if (s.x > k.min.x && s.x < k.max.x && s.z > k.min.z && s.z < k.max.z) return true;
    }
    return false;
}

void ExpectValid(const GridCase& c, NavMeshPathStatus status, std::span<const Vector3> corners) {
    ASSERT_EQ(status, c.status);
    if (c.status == NavMeshPathStatus::PathInvalid) {
        EXPECT_TRUE(corners.empty());
        return;
    }
    ASSERT_GE(corners.size(), 2u);
    EXPECT_LE(corners.size(), c.maxCorners);
    EXPECT_NEAR(corners.front().x, c.from.x, 0.3f);
    EXPECT_NEAR(corners.front().z, c.from.z, 0.3f);
    if (c.status == NavMeshPathStatus::PathComplete) {
        EXPECT_NEAR(corners.back().x, c.to.x, 0.3f);
        EXPECT_NEAR(corners.back().z, c.to.z, 0.3f);
    } else {
        EXPECT_GT(corners.back().z, c.partialMinZ);
        EXPECT_LT(corners.back().z, c.partialMaxZ);
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(corners[i].y, c.groundY, 0.3f);
        if (i + 1 == corners.size()) break;
        for (const Keepout& k : c.keepouts) EXPECT_FALSE(Crosses(corners[i], corners[i + 1], k));
    }
}

class WalkableGridTest : public ::testing::TestWithParam<GridCase> {
protected:
    void SetUp() override {
        InstallNavigation(world);
        for (const Box& b : GetParam().boxes) {
            SceneObject* o = world.CreateObject("Box");
            o->GetTransform().Position(b.position);
            auto* box = o->AddComponent<BoxCollider>();
            box->size = b.size;
            box->walkable = b.walkable;
        }
    }
    World world;
};

TEST_P(WalkableGridTest, PathIsValidLikeDetours) {
    const GridCase& c = GetParam();
    {
        SCOPED_TRACE("Detour");
        NavMeshPath path;
        NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path);
        ExpectValid(c, path.Status(), path.Corners());
    }
    SCOPED_TRACE("grid");
    NavMeshInput input;
    NavMeshBuilder::Collect(world, input);
    WalkableGrid grid;
    EXPECT_EQ(grid.Build(input, NavMeshAgent{}), !c.boxes.empty() && c.boxes[0].walkable);
    std::vector<Vector3> corners;
    auto expectFrom = [&](const GridCase& asked) {
        const NavMeshPathStatus status = grid.FindPath(asked.from, asked.to, kExtents, corners);
        ExpectValid(asked, status, corners);
    };
    expectFrom(c);
    // Asked again, from the same cell (the answer kept) and from a neighbouring one.
    expectFrom(c);
    GridCase moved = c;
    moved.from.x += 2 * grid.CellSize();
    expectFrom(moved);
}

using S = NavMeshPathStatus;
INSTANTIATE_TEST_SUITE_P(
    Scenes, WalkableGridTest,
    ::testing::Values(
        GridCase{"OpenGround", {kField}, {-5, 3, 1}, {6, 0, 2}, S::PathComplete, {}, 0, 2},
        // A wall 4 wide and 12 long across the straight line.
        GridCase{"AroundAWall",
                 {kField, {{0, 1, 0}, {4, 2, 12}, false}},
                 {-10, 0, 0},
                 {10, 0, 0},
                 S::PathComplete,
                 {{{-2.3f, 0, -6.3f}, {2.3f, 0, 6.3f}}}},
        // Two walls from opposite sides: the path winds between them.
        GridCase{"ThroughTwoWalls",
                 {kField, {{-4, 1, -4}, {1, 2, 32}, false}, {{4, 1, 4}, {1, 2, 32}, false}},
                 {-12, 0, 0},
                 {12, 0, 0},
                 S::PathComplete,
                 {{{-4.5f, 0, -20}, {-3.5f, 0, 12}}, {{3.5f, 0, -4}, {4.5f, 0, 20}}}},
        // A platform 2 high in the way is an obstacle of its own, no step.
        GridCase{"RoundAPlatform",
                 {kField, {{0, 1, 0}, {6, 2, 6}, true}},
                 {-10, 0, 0},
                 {10, 0, 0},
                 S::PathComplete,
                 {{{-3, 0, -3}, {3, 0, 3}}}},
        // 10 m of water to an island: the path ends at the field's near edge.
        GridCase{"ToAnIsland",
                 {kField, {{0, -0.5f, 40}, {20, 1, 20}, true}},
                 {0, 0, 0},
                 {0, 0, 40},
                 S::PathPartial,
                 {},
                 0,
                 64,
                 18,
                 20},
        GridCase{"TargetFarOff", {kField}, {-5, 0, 0}, {500, 0, 0}, S::PathInvalid},
        GridCase{"NoWalkableGround",
                 {{{0, -0.5f, 0}, {40, 1, 40}, false}},
                 {-5, 0, 0},
                 {5, 0, 0},
                 S::PathInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WalkableGridBuild, AnObstacleOrTheEdgeKeepsTheAgentsRadiusFree) {
    World world;
    InstallNavigation(world);
    SceneObject* field = world.CreateObject("Field");
    field->GetTransform().Position({0, -0.5f, 0});
    field->AddComponent<BoxCollider>()->size = {20, 1, 20};
    field->GetComponent<BoxCollider>()->walkable = true;
    SceneObject* rock = world.CreateObject("Rock");
    rock->GetTransform().Position({0, 0.5f, 0});
    rock->AddComponent<SphereCollider>()->radius = 1;
    NavMeshInput input;
    NavMeshBuilder::Collect(world, input);
    WalkableGrid grid;
    ASSERT_TRUE(grid.Build(input, NavMeshAgent{}));
    // Ground is found only an agent's radius (0.5) or more from the rock and the edge.
    struct Probe {
        Vector3 point;
        float minDistanceFromRock;
    };
    for (const Probe& p : {Probe{{0, 0, 0}, 1.4f}, Probe{{1.2f, 0, 0}, 1.4f},
                           Probe{{9.9f, 0, 5}, 0}, Probe{{-9.9f, 0, -9.9f}, 0}}) {
        SCOPED_TRACE(::testing::Message() << p.point.x << ", " << p.point.z);
        Vector3 ground;
        ASSERT_TRUE(grid.Nearest(p.point, kExtents, ground));
        EXPECT_GE(std::hypot(ground.x, ground.z), p.minDistanceFromRock - 0.05f);
        EXPECT_LE(std::fabs(ground.x), 9.5f + 0.1f);
        EXPECT_LE(std::fabs(ground.z), 9.5f + 0.1f);
        EXPECT_NEAR(ground.y, 0, 1e-4f);
    }
}

}  // namespace
}  // namespace platform
