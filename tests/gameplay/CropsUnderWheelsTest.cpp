// The field levels with standing crops, played in the packaged gameplay scene by a timeline
// that drives the tractor over them: the tractor's body presses the crops it stands on down,
// only where it is, and every plot stands up again once the tractor has gone (a reaped one,
// hidden, stands again too).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/CropSquash.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

void CollectCrops(platform::SceneObject& root, std::vector<CropSquash*>& out) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        platform::SceneObject* child = root.Child(i);
        if (auto* crop = child->GetComponent<CropSquash>()) out.push_back(crop);
        CollectCrops(*child, out);
    }
}

struct Field {
    int level;             // 0-based
    const char* path;      // the level's content root
    const char* timeline;  // under tests/data/levels
    double seconds;        // by then the tractor has left the plots and they stood up again
    size_t plots;
    int pressedAtLeast;  // plots the tractor drives over before its tool reaches them
};

struct Seen {
    float lowest = 1e9f;  // the smallest height scale shown
    float restHeight = 0;
    float farthest = 0;  // the tractor's distance from the plot's centre while pressed, m
};

}  // namespace

TEST(CropsUnderWheelsTest, TheTractorPressesTheCropsItStandsOnAndTheyStandUpAgain) {
    const Field fields[] = {
        // Seedlings, watered: the rows west of the oak, then off to the well.
        {2, "Levels/Level03", "level03/west-rows.json", 80, 20, 4},
        // Green wheat, grown: the whole Far Field, then off to the pen.
        {6, "Levels/Level07", "level07/far-field.json", 140, 72, 4},
        // Ripe wheat, reaped: the walk and the drive out, then two rows and a turn.
        {7, "Levels/Level08", "level08/reap-start.json", 75, 48, 4},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.path);
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
        coretest::ScopedDataFolder dataFolder;
        platform::World world;
        platform::InstallPhysics(world);
        std::string error;
        auto timeline = platform::InputTimeline::LoadFile(
            std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / field.timeline, &error);
        ASSERT_TRUE(timeline) << error;
        platform::InstallInput(world, nullptr,
                               std::make_shared<platform::InputTimeline>(*timeline));
        platform::SceneLibrary library(platform::PackageRoot());
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(field.level);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        // The level's content shows as it starts, the tractor once the farmer is in its cab.
        platform::SceneObject* level = nullptr;
        platform::SceneObject* tractor = nullptr;
        std::vector<CropSquash*> crops;
        std::vector<Seen> seen;
        for (int frame = 0; frame < static_cast<int>(field.seconds / coretest::kFrame); ++frame) {
            world.Step(coretest::kFrame);
            if (!level && (level = world.Find(field.path))) {
                CollectCrops(*level, crops);
                for (CropSquash* crop : crops)
                    seen.push_back({1e9f, crop->GetTransform().LocalScale().y, 0});
            }
            if (!tractor) tractor = world.Find("Tractor");
            const platform::Vector3 at =
                tractor ? tractor->GetTransform().Position() : platform::Vector3{1e6f, 0, 0};
            for (size_t i = 0; i < crops.size(); ++i) {
                const platform::Transform& t = crops[i]->GetTransform();
                Seen& s = seen[i];
                s.lowest = std::min(s.lowest, t.LocalScale().y);
                // A reaped plot is hidden until the level is played again.
                if (crops[i]->Pressed() < 1 || !crops[i]->GameObject().ActiveInHierarchy())
                    continue;
                const platform::Vector3 plot = t.Position();
                s.farthest = std::max(s.farthest, std::hypot(at.x - plot.x, at.z - plot.z));
            }
        }
        ASSERT_TRUE(level && tractor);
        ASSERT_EQ(crops.size(), field.plots);

        int pressed = 0;
        for (size_t i = 0; i < crops.size(); ++i) {
            SCOPED_TRACE(crops[i]->GameObject().Name());
            const Seen& s = seen[i];
            if (s.lowest < s.restHeight) {
                ++pressed;
                EXPECT_NEAR(s.lowest, s.restHeight * crops[i]->pressedHeight, 1e-4f);
                // Held down only while the 4 m tractor stands on the 5 m plot.
                EXPECT_LT(s.farthest, 2.5f * std::sqrt(2.0f) + 2.0f + 0.5f);
            }
            EXPECT_FLOAT_EQ(crops[i]->GetTransform().LocalScale().y, s.restHeight);
        }
        EXPECT_GE(pressed, field.pressedAtLeast);
    }
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
