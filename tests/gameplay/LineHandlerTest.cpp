// The route line: drawn along the navigation path around an obstacle at the set height, kept
// when no path is found, hidden without a navigation target or a player.

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/LineHandler.h"
#include "platform/kits/NavigationTarget.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;
using platform::Vector3;

namespace {

// The handler and the line sit on separate objects, so hiding the line's object leaves the
// handler's own object active and able to show the line again.
class LineHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static handle outlives any one test's scene, so it is cleared before a new handler
        // is built; the first test then checks that it names this fixture's route.
        LineHandler::instance.Reset();
        platform::InstallNavigation(scene.world);
        // The scope covers the whole build and closes when SetUp returns, after the renderer and
        // height have been assigned to the handler. The first test relies on this: it reads the
        // line's width before stepping a frame.
        platform::World::BuildScope scope(scene.world);
        // Ground 40 x 40 with its top at y = 0, and a wall across the straight way.
        Box("Ground", {0, -0.5f, 0}, {40, 1, 40})->walkable = true;
        // With centre 0 and size 2 by 12 the wall fills x -1..1 and z -6..6. The ground reaches z
        // -20..20, so there is room to pass at either end.
        Box("Wall", {0, 1, 0}, {2, 2, 12});
        farmer = scene.Object("Farmer");
        farmer->GetTransform().Position({-8, 0, 0});
        scene.manager->MainPlayer = farmer;
        target = scene.Object("Target");
        target->GetTransform().Position({8, 0, 0});
        target->AddComponent<platform::kits::NavigationTarget>();
        line = scene.Object("RouteLine")->AddComponent<platform::LineRenderer>();
        route = scene.Object("Route")->AddComponent<LineHandler>();
        route->onRoadLineRenderer = line;
        route->onRoadYPosition = 0.25f;
    }

    // Returns the collider so that the caller can mark it walkable, as is done for the ground but
    // not for the wall.
    platform::BoxCollider* Box(const char* name, Vector3 at, Vector3 size) {
        platform::SceneObject* o = scene.Object(name);
        o->GetTransform().Position(at);
        auto* box = o->AddComponent<platform::BoxCollider>();
        box->size = size;
        return box;
    }

    ScriptScene scene;
    platform::SceneObject* farmer = nullptr;
    platform::SceneObject* target = nullptr;
    platform::LineRenderer* line = nullptr;
    LineHandler* route = nullptr;
};

}  // namespace

TEST_F(LineHandlerTest, TheLineFollowsThePathAroundTheWallAtItsHeight) {
    EXPECT_EQ(LineHandler::instance.Get(), route);
    // The fixture sets no width, so 5 is what the handler applies by itself.
    EXPECT_FLOAT_EQ(line->StartWidth(), 5);
    EXPECT_FLOAT_EQ(line->EndWidth(), 5);
    scene.Frames(1);

    ASSERT_TRUE(line->GameObject().ActiveSelf());
    const int count = line->PositionCount();
    ASSERT_GE(count, 3) << "a straight line would cross the wall";
    ASSERT_EQ(route->wayPoint.size(), static_cast<size_t>(count));
    EXPECT_NEAR(line->GetPosition(0).x, -8, 0.5);
    EXPECT_NEAR(line->GetPosition(count - 1).x, 8, 0.5);
    // Corners clear of the wall don't prove a clear route: points at x -8, -3 and 8, all with z 0,
    // would pass that check though the last stretch cuts through. At least one corner must
    // therefore lie at or beyond an end of the wall.
    bool aroundTheEnd = false;
    for (int i = 0; i < count; ++i) {
        const Vector3 p = line->GetPosition(i);
        EXPECT_FLOAT_EQ(p.y, 0.25f) << "point " << i;
        EXPECT_FLOAT_EQ(p.x, route->wayPoint[static_cast<size_t>(i)].x);
        EXPECT_FLOAT_EQ(p.z, route->wayPoint[static_cast<size_t>(i)].z);
        // Every corner keeps clear of the wall (x in -1..1, z in -6..6).
        EXPECT_FALSE(std::fabs(p.x) < 1 && std::fabs(p.z) < 6) << "point " << i;
        if (std::fabs(p.z) >= 6) aroundTheEnd = true;
    }
    EXPECT_TRUE(aroundTheEnd);

    // The same path as a query of our own would give.
    platform::NavMeshPath expected;
    // The query starts at the farmer's x and z but at the line's height, 0.25.
    ASSERT_TRUE(platform::NavMesh::CalculatePath({-8, 0.25f, 0}, {8, 0, 0},
                                                 platform::NavMesh::AllAreas, expected));
    ASSERT_EQ(expected.Corners().size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(expected.Corners()[static_cast<size_t>(i)].z, line->GetPosition(i).z, 1e-4);
}

TEST_F(LineHandlerTest, WithoutANavigationTargetOrAPlayerTheLineIsHidden) {
    scene.Frames(1);
    ASSERT_TRUE(line->GameObject().ActiveSelf());
    target->SetActive(false);
    scene.Frames(1);
    EXPECT_FALSE(line->GameObject().ActiveSelf());
    target->SetActive(true);
    scene.Frames(1);
    EXPECT_TRUE(line->GameObject().ActiveSelf());
    // Only the manager's reference is cleared; the farmer stays in the scene.
    scene.manager->MainPlayer.Reset();
    scene.Frames(1);
    EXPECT_FALSE(line->GameObject().ActiveSelf());
}

TEST_F(LineHandlerTest, WithoutAPathTheLineKeepsItsPointsFlattened) {
    scene.Frames(1);
    const int count = line->PositionCount();
    ASSERT_GE(count, 2);
    // Copied before the target moves, to compare with the point the line holds afterwards.
    const Vector3 last = line->GetPosition(count - 1);
    target->GetTransform().Position({500, 0, 500});  // far off the mesh
    // Changing the height along with the target shows that the kept points are still rewritten: x
    // stays as it was while y goes from 0.25 to 1.5.
    route->onRoadYPosition = 1.5f;
    scene.Frames(1);
    ASSERT_EQ(line->PositionCount(), count);
    EXPECT_FLOAT_EQ(line->GetPosition(count - 1).x, last.x);
    EXPECT_FLOAT_EQ(line->GetPosition(count - 1).y, 1.5f);
}

TEST_F(LineHandlerTest, ToggleSwitchesTheRendererOnly) {
    route->ToggleLineRenderer(false);
    // A frame passes before the check, so the handler's own update must not switch the renderer
    // back on.
    scene.Frames(1);
    EXPECT_FALSE(line->IsEnabled());
    EXPECT_TRUE(line->GameObject().ActiveSelf());
    route->ToggleLineRenderer(true);
    EXPECT_TRUE(line->IsEnabled());
}
