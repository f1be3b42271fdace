// The on-foot chore levels left undone until the countdown runs out: the level's person has
// a last word on the chat line, then the failure panel comes, never the complete panel.
// Played in process in the packaged gameplay scene.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Text.h"
#include "tests/gameplay/ChoreLevelPlay.h"

namespace {

struct TimeUp {
    int level;           // 0-based
    double countdown;    // seconds
    const char* saying;  // the last word, as the chat line types it
};

std::string ChatLine(const chorelevel::ChoreLevelPlay& play) {
    const platform::SceneObject* line = play.Shown("HUD/HUDCanvas/ChatLine");
    const auto* text = line ? line->GetComponent<platform::Text>() : nullptr;
    return text ? text->text : std::string();
}

}  // namespace

TEST(ChoreLevelsTimeUp, ThePersonHasALastWordAndTheLevelFails) {
    const TimeUp levels[] = {
        {4, 300, "TOO LATE! THE STOVE STAYS COLD TONIGHT."},
        {11, 250, "TOO LATE! I'LL HAVE TO BRING THE WATER CART MYSELF."},
    };
    for (const TimeUp& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.level + 1));
        chorelevel::ChoreLevelPlay play(level.level);
        ASSERT_TRUE(play.Loaded());
        ASSERT_TRUE(play.Answer("HUD/ObjectivePanel/OkBtn", 30));
        // Standing about: nothing ends the level before the countdown does.
        play.Step(level.countdown - 1);
        EXPECT_FALSE(play.Shown("HUD/FailPanel"));
        EXPECT_TRUE(play.StepUntil([&] { return ChatLine(play) == level.saying; }, 5));
        EXPECT_FALSE(play.Shown("HUD/FailPanel"));
        EXPECT_TRUE(play.StepUntil([&] { return play.Shown("HUD/FailPanel") != nullptr; }, 5));
        EXPECT_FALSE(play.Shown("HUD/CompletePanel"));
    }
}
