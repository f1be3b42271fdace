// The level catalogue: a level start through a level order that is not the identity, what
// it writes and shows, and when its start events run.

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/CoreSceneKit.h"

using coretest::CoreScene;
using coretest::Logged;
using coretest::RunLog;

TEST(LevelHandlerTest, PlayNumberGoesThroughTheLevelOrder) {
    CoreScene scene;
    // Four records, L0 to L3. The list maps a 0-based play number to a record: 0 to 3, 1 to 1, 2
    // to 0 and 3 to 2.
    scene.AddLevels(4, {3, 1, 0, 2});
    RunLog log;
    scene.levels->Levels[0].OnLevelStart = {Logged(log, "L0 start"), Logged(log, "L0 later", 1.0f)};
    // Record 2 shares its index with the play number started below, so a start that skipped the
    // order would log "L2 start".
    scene.levels->Levels[2].OnLevelStart = {Logged(log, "L2 start")};
    platform::SceneObject* rigObject = scene.Object("CameraRig");
    rigObject->AddComponent<platform::kits::FollowCameraRig>()->target = scene.manager->MainPlayer;
    scene.manager->MainCamera = rigObject;
    scene.Wake();
    scene.AddReadyAnalytics();
    StaticVariables::TotalCoins(345);
    // Makes sure the flag is still set, so that finding it cleared later is the work of
    // StartLevel.
    ASSERT_TRUE(StaticVariables::IsFirstTime());

    scene.levels->StartLevel(2);  // play number 3: record 0
    EXPECT_EQ(scene.levels->CurrentLevel.Name, "L0");
    EXPECT_TRUE(scene.levels->Levels[0].ParentObject->ActiveSelf());
    EXPECT_FALSE(scene.levels->Levels[2].ParentObject->ActiveSelf());
    EXPECT_FALSE(StaticVariables::IsFirstTime());
    EXPECT_EQ(scene.hud->CashText->GetText(), "345");
    const platform::Transform& farmer = scene.manager->MainPlayer->GetTransform();
    EXPECT_NEAR(platform::Vector3::Distance(farmer.Position(), {0.0f, 0.0f, 5.0f}), 0.0f, 1e-5f);
    // Analytics gets the play number counted from 1 (2 + 1 = 3), not the record's index.
    EXPECT_EQ(scene.AnalyticsLog(), std::vector<std::string>{"LevelPlay_3"});

    EXPECT_TRUE(log.labels.empty());  // delay 0 still waits a frame
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"L0 start"});
    // Enough further frames to outlast the delay of 1.0. The exact list also shows that neither
    // event ran twice and that record 2's never ran.
    scene.Frames(70);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"L0 start", "L0 later"}));
}

TEST(LevelHandlerTest, EveryStartWritesFirstTimeAndPlacesThePlayerWithTheRecordsRotation) {
    CoreScene scene;
    scene.AddLevels(3, {1, 2, 0});
    scene.Wake();
    // Play 0 maps to record 1 and play 2 to record 0. The repeated 0 covers starting the same
    // level again.
    for (int play : {0, 0, 2}) {
        // Set again before each start, or the second and third rounds would pass on the value left
        // by the first.
        StaticVariables::IsFirstTime(true);
        scene.levels->StartLevel(play);
        EXPECT_FALSE(StaticVariables::IsFirstTime());
        const int record = scene.levels->LevelOrder[static_cast<size_t>(play)];
        EXPECT_EQ(scene.levels->CurrentLevel.Name, std::string("L").append(std::to_string(record)));
        // The expected turn is 30 degrees per record index: 30 for record 1, 0 for record 0.
        EXPECT_NEAR(scene.manager->MainPlayer->GetTransform().EulerAngles().y, record * 30.0f,
                    1e-3f);
    }
}

TEST(LevelHandlerTest, PlayNumberOutsideTheOrderStartsNothing) {
    CoreScene scene;
    scene.AddLevels(2, {1, 5});
    scene.Wake();
    // The order has two entries, so -1 and 2 miss it on either side. The scene is shared by the
    // rounds, so a level started by one would still show in the next.
    for (int play : {-1, 2, 1}) {  // 1 names record 5, which does not exist
        scene.levels->StartLevel(play);
        EXPECT_TRUE(scene.levels->CurrentLevel.Name.empty()) << play;
    }
}
