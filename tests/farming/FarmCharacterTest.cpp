// The farmer who is not the player: a random model of the asked sex, never the player's own,
// and the animation switched by an int.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/FarmCharacter.h"
#include "platform/animation/Animator.h"
#include "tests/farming/FarmingTestKit.h"

namespace {

using platform::SceneObject;

// Four player models by catalogue index: 0 and 3 male, 1 and 2 female; the farmer carries
// two more of each sex of its own.
struct Farmer {
    farmingtest::FarmScene scene;
    FarmCharacter* farmer = nullptr;
    std::vector<SceneObject*> catalogue;
    std::vector<SceneObject*> males, females;

    // Fills the farmer's three lists while the build scope is still open, so a test calls
    // scene.Wake() before asking for a model.
    Farmer() {
        SceneObject* root = scene.Object("Farmer");
        farmer = root->AddComponent<FarmCharacter>();
        for (const char* name : {"P0", "P1", "P2", "P3"})
            catalogue.push_back(scene.Object(name, root));
        // The catalogue's own objects go into the sex lists, so P0 in Characters and P0 in
        // MaleCharacters are one object. M4, M5, F4 and F5 are missing from Characters, so no
        // player index can point at them.
        males = {catalogue[0], catalogue[3], scene.Object("M4", root), scene.Object("M5", root)};
        females = {catalogue[1], catalogue[2], scene.Object("F4", root), scene.Object("F5", root)};
        for (SceneObject* o : catalogue) farmer->Characters.push_back(o);
        for (SceneObject* o : males) farmer->MaleCharacters.push_back(o);
        for (SceneObject* o : females) farmer->FemaleCharacters.push_back(o);
    }

    // Walks the fixture's own lists, not the farmer's, because the farmer's lists shrink when the
    // player's model is taken out. A removed model left active would therefore still be reported.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const auto* list : {&males, &females})
            for (SceneObject* o : *list)
                if (o->ActiveSelf()) shown.push_back(o->Name());
        return shown;
    }
};

TEST(FarmCharacter, NeverShowsThePlayersModelAndPicksAmongTheRest) {
    struct Case {
        const char* name;
        int player;
        bool male;
        std::set<std::string> expected;  // every model the picks may show
    };
    // In the first case index 3 is P3, so the four males lose one and three remain. Index 9 lies
    // past the four catalogue entries, so all four females stay allowed.
    const Case cases[] = {
        {"player's model among the males", 3, true, {"P0", "M4", "M5"}},
        {"player's model among the females", 1, false, {"P2", "F4", "F5"}},
        {"player's model is of the other sex", 2, true, {"P0", "P3", "M4", "M5"}},
        {"player index outside the catalogue", 9, false, {"P1", "P2", "F4", "F5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed makes the sixty picks of each case the same on every run.
        FarmCharacter::SeedRandom(7);
        // Each case needs a new farmer, since a model removed in one case would still be missing
        // in the next.
        Farmer f;
        f.scene.Wake();
        StaticVariables::CurrentPlayer(c.player);
        std::set<std::string> seen;
        for (int i = 0; i < 60; ++i) {
            c.male ? f.farmer->SetMaleCharacter() : f.farmer->SetFemaleCharacter();
            const std::vector<std::string> shown = f.Shown();
            // Exactly one model may be active after each pick, so the previous one has to be
            // hidden. The assertion also guards the shown[0] reads below.
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_TRUE(c.expected.count(shown[0])) << shown[0];
            seen.insert(shown[0]);
        }
        // The loop has already ruled out strangers, so this fails only when an allowed model never
        // came up.
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(FarmCharacter, SwitchingSexHidesTheOtherListAndTheRemovalLasts) {
    FarmCharacter::SeedRandom(11);
    Farmer f;
    f.scene.Wake();
    StaticVariables::CurrentPlayer(0);
    f.farmer->SetMaleCharacter();
    f.farmer->SetFemaleCharacter();
    const std::vector<std::string> shown = f.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE((std::set<std::string>{"P1", "P2", "F4", "F5"}).count(shown[0])) << shown[0];
    // Player 0 is P0, so the four males are down to three.
    EXPECT_EQ(f.farmer->MaleCharacters.size(), 3u);

    // The player's model stays out even once the player has chosen another.
    StaticVariables::CurrentPlayer(1);
    // P0 is no longer the player's model here, so only its earlier removal keeps it from being
    // picked. P1 is female, which leaves the male count at three.
    for (int i = 0; i < 30; ++i) {
        f.farmer->SetMaleCharacter();
        EXPECT_NE(f.Shown(), std::vector<std::string>{"P0"});
    }
    EXPECT_EQ(f.farmer->MaleCharacters.size(), 3u);
}

// With its single entry removed the male list is empty, and the request must still hide the female
// model although no male replaces it.
TEST(FarmCharacter, AListOfOnlyThePlayersModelShowsNone) {
    farmingtest::FarmScene scene;
    SceneObject* root = scene.Object("Farmer");
    auto* farmer = root->AddComponent<FarmCharacter>();
    SceneObject* player = scene.Object("P0", root);
    SceneObject* other = scene.Object("F0", root);
    farmer->Characters = {player};
    farmer->MaleCharacters = {player};
    farmer->FemaleCharacters = {other};
    scene.Wake();
    StaticVariables::CurrentPlayer(0);
    farmer->SetMaleCharacter();
    EXPECT_FALSE(player->ActiveSelf());
    EXPECT_FALSE(other->ActiveSelf());
    EXPECT_TRUE(farmer->MaleCharacters.empty());
}

TEST(FarmCharacter, ChangeAnimSetsTheIntParameterOfItsOwnAnimator) {
    std::string error;
    auto controller = platform::AnimatorController::Parse(
        R"({"parameters": [{"name": "Anim", "type": "int"}], "defaultState": "Idle",
            "states": [{"name": "Idle", "length": 1}]})",
        error);
    ASSERT_TRUE(controller) << error;

    farmingtest::FarmScene scene;
    SceneObject* root = scene.Object("Farmer");
    auto* farmer = root->AddComponent<FarmCharacter>();
    SceneObject* bare = scene.Object("Bare");
    auto* withoutAnimator = bare->AddComponent<FarmCharacter>();
    // Added after the FarmCharacter but before Wake(), so both components are in place when the
    // object wakes.
    auto* animator = root->AddComponent<platform::Animator>();
    animator->controller = controller;
    scene.Wake();

    farmer->ChangeAnim(3);
    EXPECT_EQ(animator->GetInteger("Anim"), 3);
    EXPECT_EQ(farmer->animator.Get(), animator);
    // Going back to 0 after 3 shows that zero is written like any other value.
    farmer->ChangeAnim(0);
    EXPECT_EQ(animator->GetInteger("Anim"), 0);
    withoutAnimator->ChangeAnim(2);  // nothing to set, nothing breaks
    EXPECT_EQ(withoutAnimator->animator.Get(), nullptr);
}

}  // namespace
