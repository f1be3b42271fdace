// Navigation mesh paths over walkable colliders, around obstacles, rebuilt when the scene's
// ground or obstacles change.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

// Asks for the path across the field every frame, as the route line does.
class PathAsker : public Component {
    TB_CLASS(PathAsker, Component)
    size_t corners = 0;
    void Update() override {
        NavMeshPath path;
        corners = NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, NavMesh::AllAreas, path)
                      ? path.Corners().size()
                      : 0;
    }
};
void PathAsker::Reflect(ClassBuilder<PathAsker>&) {}
TB_REGISTER_CLASS(PathAsker)

namespace {

SceneObject* AddBox(World& world, const char* name, Vector3 position, Vector3 size, bool walkable,
                    bool trigger = false) {
    SceneObject* o = world.CreateObject(name);
    o->GetTransform().Position(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->walkable = walkable;
    box->isTrigger = trigger;
    return o;
}

// A 40 x 40 field with its top at y = 0.
SceneObject* AddField(World& world) {
    return AddBox(world, "Field", {0, -0.5f, 0}, {40, 1, 40}, true);
}

// Whether the segment p-q crosses the rectangle [min, max] on the ground plane.
bool Crosses(Vector3 p, Vector3 q, Vector3 min, Vector3 max) {
    constexpr int kSamples = 200;
    for (int i = 0; i <= kSamples; ++i) {
        const Vector3 s = Vector3::Lerp(p, q, float(i) / kSamples);
        if (s.x > min.x && s.x < max.x && s.z > min.z && s.z < max.z) return true;
    }
    return false;
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override { InstallNavigation(world); }
    World world;
    NavMeshPath path;
};

TEST_F(NavigationTest, PathGoesAroundAnObstacle) {
    AddField(world);
    // A wall across the straight line, 4 wide in x, 12 long in z.
    AddBox(world, "Wall", {0, 1, 0}, {4, 2, 12}, false);
    const Vector3 from{-10, 0, 0}, to{10, 0, 0};
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    const auto corners = path.Corners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(Vector3::Distance(corners.front(), from), 0, 0.3f);
    EXPECT_NEAR(Vector3::Distance(corners.back(), to), 0, 0.3f);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Crosses(corners[i], corners[i + 1], {-2, 0, -6}, {2, 0, 6}));
        EXPECT_NEAR(corners[i].y, 0, 0.3f);
    }
    // Around one end of the wall, keeping the agent's radius from it.
    const auto furthest =
        std::max_element(corners.begin(), corners.end(),
                         [](Vector3 a, Vector3 b) { return std::fabs(a.z) < std::fabs(b.z); });
    EXPECT_GE(std::fabs(furthest->z), 6.3f);
}

TEST_F(NavigationTest, OpenGroundGivesAStraightTwoCornerPath) {
    AddField(world);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 3, 1}, {6, 0, 2}, NavMesh::AllAreas, path));
    ASSERT_EQ(path.Corners().size(), 2u);
    EXPECT_TRUE(Vector3::ApproxEqual(path.Corners()[0], {-5, 0, 1}, 0.3f));
    EXPECT_TRUE(Vector3::ApproxEqual(path.Corners()[1], {6, 0, 2}, 0.3f));
}

// The route line asks the same question frame after frame: asked again, it is answered for
// the mesh and the points as they are now, another area mask or end included.
TEST_F(NavigationTest, TheSameQuestionAgainIsAnsweredForTheMeshAsItIsNow) {
    AddField(world);
    const Vector3 from{-10, 0, 0}, to{10, 0, 0};
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);
    EXPECT_FALSE(NavMesh::CalculatePath(from, to, 0, path));
    EXPECT_TRUE(path.Corners().empty());
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);

    AddBox(world, "Wall", {0, 1, 0}, {4, 2, 12}, false);
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_GE(path.Corners().size(), 3u) << "around the new wall";
    ASSERT_TRUE(NavMesh::CalculatePath(from, {10, 0, 3}, NavMesh::AllAreas, path));
    EXPECT_TRUE(Vector3::ApproxEqual(path.Corners().back(), {10, 0, 3}, 0.3f));
}

// No path: nothing walkable, or nothing near the points, or no area allowed.
struct NoPathCase {
    const char* name;
    enum Ground { None, SolidNotWalkable, WalkableTrigger, Field } ground;
    Vector3 to;
    int areaMask;
};

class NavigationNoPathTest : public NavigationTest,
                             public ::testing::WithParamInterface<NoPathCase> {};

TEST_P(NavigationNoPathTest, FalseWithEmptyCorners) {
    const NoPathCase& c = GetParam();
    switch (c.ground) {
        case NoPathCase::None:
            break;
        case NoPathCase::SolidNotWalkable:
            AddBox(world, "Slab", {0, -0.5f, 0}, {40, 1, 40}, false);
            break;
        case NoPathCase::WalkableTrigger:
            AddBox(world, "Zone", {0, -0.5f, 0}, {40, 1, 40}, true, true);
            break;
        case NoPathCase::Field:
            AddField(world);
            break;
    }
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path) ==
                (c.ground == NoPathCase::Field));  // the field itself has ground
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, c.to, c.areaMask, path));
    EXPECT_TRUE(path.Corners().empty());
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
}

INSTANTIATE_TEST_SUITE_P(
    NoPath, NavigationNoPathTest,
    ::testing::Values(
        NoPathCase{"NoColliders", NoPathCase::None, {5, 0, 0}, NavMesh::AllAreas},
        NoPathCase{"OnlySolid", NoPathCase::SolidNotWalkable, {5, 0, 0}, NavMesh::AllAreas},
        NoPathCase{"TriggerIsNoGround", NoPathCase::WalkableTrigger, {5, 0, 0}, NavMesh::AllAreas},
        NoPathCase{"TargetFarOff", NoPathCase::Field, {500, 0, 0}, NavMesh::AllAreas},
        NoPathCase{"NoAreaAllowed", NoPathCase::Field, {5, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, UnreachableTargetGivesAPartialPath) {
    AddField(world);
    AddBox(world, "Island", {0, -0.5f, 40}, {20, 1, 20}, true);  // 10 m of water between
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {0, 0, 40}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.Corners().back().z, 20.0f);
    EXPECT_GT(path.Corners().back().z, 18.0f);
}

TEST_F(NavigationTest, RebuiltOnlyWhenGroundOrObstaclesChange) {
    const Vector3 from{-10, 0, 0}, to{10, 0, 0};
    auto corners = [&] {
        EXPECT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
        return path.Corners().size();
    };
    AddField(world);
    EXPECT_EQ(corners(), 2u);
    EXPECT_EQ(corners(), 2u);
    EXPECT_EQ(NavMesh::BuildCount(), 1);

    // A fresh copy of a moving body, and a trigger, are no obstacles and change nothing.
    {
        World::BuildScope copy(world);
        AddBox(world, "Cart", {0, 1, 0}, {4, 2, 12}, false)->AddComponent<Rigidbody>();
        AddBox(world, "Gate", {0, 1, 0}, {4, 2, 12}, false, true);
    }
    EXPECT_EQ(corners(), 2u);
    EXPECT_EQ(NavMesh::BuildCount(), 1);

    // Each change to the set of obstacles is one rebuild at the next query.
    SceneObject* wall = AddBox(world, "Wall", {0, 1, 0}, {4, 2, 12}, false);
    EXPECT_GE(corners(), 3u);
    EXPECT_EQ(NavMesh::BuildCount(), 2);
    Rigidbody* rb = wall->AddComponent<Rigidbody>();  // it moves from now on
    EXPECT_EQ(corners(), 2u);
    EXPECT_EQ(NavMesh::BuildCount(), 3);
    rb->SetEnabled(false);
    EXPECT_GE(corners(), 3u);
    EXPECT_EQ(NavMesh::BuildCount(), 4);

    wall->GetTransform().Position({0, 1, 15});  // a move alone keeps the mesh
    EXPECT_GE(corners(), 3u);
    EXPECT_EQ(NavMesh::BuildCount(), 4);

    wall->SetActive(false);
    EXPECT_EQ(corners(), 2u);
    EXPECT_EQ(NavMesh::BuildCount(), 5);
}

// Scenes built in code: a field, or nothing walkable.
class TwoScenes : public SceneSource {
public:
    bool Build(World& world, std::string_view name, std::vector<std::string>&) override {
        if (name == "Field") AddField(world);
        if (name == "Empty") world.CreateObject("Nothing")->AddComponent<SphereCollider>();
        return true;
    }
    std::span<const std::string> BuildOrder() const override { return order_; }

private:
    std::vector<std::string> order_{"Field", "Empty"};
};

TEST_F(NavigationTest, SceneLoadsBringTheirOwnGround) {
    TwoScenes scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Field"));
    EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    ASSERT_TRUE(world.LoadSceneNow("Empty"));
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    ASSERT_TRUE(world.LoadSceneNow("Field"));
    EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(NavMesh::BuildCount(), 3);
}

// In play a change is taken up a tile a frame, only where it reaches, while the other tiles
// keep answering; once the wall's tiles are done the path goes round it.
TEST_F(NavigationTest, ChangesInPlayRebuildOnlyTheTilesTheyReachOneAFrame) {
    TwoScenes scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Field"));
    auto* asker = world.CreateObject("Asker")->AddComponent<PathAsker>();
    world.Step(1.0 / 60);  // the mesh was built whole before this first frame
    EXPECT_EQ(asker->corners, 2u);
    EXPECT_EQ(NavMesh::BuildCount(), 1);
    const int tiles = NavMesh::TileCount();
    ASSERT_GE(tiles, 9);
    const int builtBefore = NavMesh::TileBuildCount();

    AddBox(world, "Wall", {0, 1, 0}, {4, 2, 12}, false);
    int frames = 0;
    for (int last = builtBefore; asker->corners < 3 && frames < tiles; ++frames) {
        world.Step(1.0 / 60);
        EXPECT_LE(NavMesh::TileBuildCount() - last, 1) << "frame " << frames;
        last = NavMesh::TileBuildCount();
    }
    EXPECT_GE(asker->corners, 3u) << "the path never went round the wall";
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    const int rebuilt = NavMesh::TileBuildCount() - builtBefore;
    EXPECT_GE(rebuilt, 1);
    EXPECT_LE(rebuilt, 4) << "of " << tiles << " tiles, only those round the wall";
    EXPECT_EQ(NavMesh::BuildCount(), 2);
}

TEST_F(NavigationTest, SamplePositionFindsTheGroundNearby) {
    AddField(world);
    Vector3 hit;
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, 3}, hit, 2));
    EXPECT_TRUE(Vector3::ApproxEqual(hit, {3, 0, 3}, 0.3f));
    EXPECT_FALSE(NavMesh::SamplePosition({3, 10, 3}, hit, 2));
}

}  // namespace
}  // namespace platform
