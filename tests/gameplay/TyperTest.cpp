// The typewriter: its per-character delays on the objective and chat labels, upper case, the
// completion event through the event runner, stopping, and standing still during a pause.

#include <gtest/gtest.h>

#include "gameplay/Typer.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

class TyperTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SceneObject* o = scene.Object("Label");
        label = o->AddComponent<platform::Text>();
        label->SetText("old");
        typer = o->AddComponent<Typer>();
        typer->OnTypeComplete = Logged(log, "typed");
        scene.Frames(1);
    }

    // Game time from now until the label reads `text`.
    double Until(const std::string& text) {
        return scene.FramesUntil([&] { return label->GetText() == text; }, 600);
    }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    platform::Text* label = nullptr;
    Typer* typer = nullptr;
};

}  // namespace

TEST_F(TyperTest, ObjectiveAndChatLabelsTypeAtTheirOwnPace) {
    struct Case {
        bool objective;
        double perCharacter;
    };
    for (const Case c : {Case{true, 0.04}, Case{false, 0.02}}) {
        SCOPED_TRACE(c.objective ? "objective" : "chat");
        log = {};
        typer->ObjectiveText = c.objective;
        const double start = platform::Time::GameTime();
        typer->TypeText("ab");
        EXPECT_EQ(label->GetText(), "A") << "the first letter at once";
        const double second = Until("AB");
        EXPECT_GE(second, c.perCharacter - 1e-6);
        EXPECT_LE(second, c.perCharacter + kFrame + 1e-6);
        // Handed to the runner after the second wait; the runner adds its one frame.
        scene.FramesUntil([&] { return !log.labels.empty(); }, 600);
        const double done = log.times.at(0) - start;
        EXPECT_GE(done, 2 * c.perCharacter + kFrame - 1e-6);
        EXPECT_LE(done, 2 * c.perCharacter + 3 * kFrame + 1e-6);
    }
}

TEST_F(TyperTest, EmptyTextClearsAndCompletesThroughTheRunnerAtOnce) {
    typer->TypeText("");
    EXPECT_EQ(label->GetText(), "");
    EXPECT_TRUE(log.labels.empty()) << "never within the call";
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"typed"});
}

TEST_F(TyperTest, UpperCaseOnlyWhenTyped) {
    typer->TypeText("Go, 2 fields!");
    Until("GO, 2 FIELDS!");
    EXPECT_EQ(label->GetText(), "GO, 2 FIELDS!");
    typer->ShowText("Hello there");
    EXPECT_EQ(label->GetText(), "Hello there");
    typer->ClearText();
    EXPECT_EQ(label->GetText(), "");
}

TEST_F(TyperTest, StopTypingKeepsTheTextSoFarAndSkipsCompletion) {
    typer->ObjectiveText = true;
    typer->TypeText("abcd");
    Until("AB");
    typer->stopTyping();
    scene.Frames(60);
    EXPECT_EQ(label->GetText(), "AB");
    EXPECT_TRUE(log.labels.empty());
}

TEST_F(TyperTest, APauseHoldsTheTyping) {
    typer->TypeText("ab");
    platform::Time::TimeScale(0);
    scene.Frames(60);
    EXPECT_EQ(label->GetText(), "A");
    platform::Time::TimeScale(1);
    EXPECT_LE(Until("AB"), 0.02 + kFrame + 1e-6);
}

TEST_F(TyperTest, AccentedLettersAreUpperCasedAndNeverSplit) {
    typer->TypeText("\xC3\xA9t\xC3\xA9");  // "été" -> "ÉTÉ", one character per wait
    EXPECT_EQ(label->GetText(), "\xC3\x89");
    EXPECT_LE(Until("\xC3\x89T"), 0.02 + kFrame + 1e-6);
    Until("\xC3\x89T\xC3\x89");
    EXPECT_EQ(label->GetText(), "\xC3\x89T\xC3\x89");
}

TEST_F(TyperTest, TextsTypedOneAfterAnotherShowNothingOfTheLastOne) {
    // Each typing reuses the strings of the one before: longer, shorter, then empty.
    for (const char* text : {"a longer line first", "short", "x", ""}) {
        SCOPED_TRACE(text);
        log = {};
        typer->TypeText(text);
        const std::string upper = Typer::ToUpper(text);
        if (!upper.empty()) {
            EXPECT_EQ(label->GetText(), upper.substr(0, 1));
            Until(upper);
        }
        scene.FramesUntil([&] { return !log.labels.empty(); }, 600);
        EXPECT_EQ(label->GetText(), upper);
        EXPECT_EQ(log.labels, std::vector<std::string>{"typed"});
    }
}
