// The dialogue runner: typed chats line by line with their completion events, and voiced
// lines shown at once with the clip of their speaker's voice-over variant, cleared when the
// clip has played, which moves the animation sequence on.

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/ChatHandler.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/ScriptTestKit.h"

using Halvo::Tillbrook::Core::Dialogue;
using Halvo::Tillbrook::Core::VoiceOverType;
using namespace scripttest;

namespace {

// Prepares a typed chat of two lines and a voiced one of two lines, both shown through the same
// label, plus a two-step sequence that the voiced lines move on. The tests read the label, the
// voice source and the sequencer's index.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = scene.AddSoundPlayer();
        ChatHandler::Instance.Reset();
        AnimHandler::Instance.Reset();
        coin = PackagedClip("coin.wav");
        milk = PackagedClip("milk.wav");
        platform::World::BuildScope scope(scene.world);
        platform::SceneObject* line = scene.Object("ChatLine");
        label = line->AddComponent<platform::Text>();
        auto* typer = line->AddComponent<Typer>();
        runner = scene.Object("Chats")->AddComponent<ChatHandler>();
        runner->ChatText = typer;
        chat = scene.Object("Chat")->AddComponent<Chat>();
        chat->Dialouges = {"hello", "bye now"};
        chat->OnChatComplete = {Logged(log, "chat done")};

        voiced = scene.Object("Voiced")->AddComponent<ChatVoiceOver>();
        // The clips stand in opposite order in the two lines. For player type 1 the first line
        // must give milk, and the second must give milk as well: taking the stored variant for the
        // NPC too would give coin.
        voiced->dialogues = {{"Hi, farmer!", VoiceOverType::Player, {coin, milk}},
                             {"Moo.", VoiceOverType::NPC, {milk, coin}}};
        sequencer = scene.Object("Anims")->AddComponent<AnimHandler>();
        sequence = scene.Object("Sequence")->AddComponent<Anim>();
        sequence->Enabled = true;
        sequence->EnabledTasks = {Logged(log, "step 0"), Logged(log, "step 1")};
    }

    std::string Shown() const { return label->GetText(); }
    const platform::AudioSource& Voice() const { return *sound->VoiceOverSource; }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    SoundHandler* sound = nullptr;
    std::shared_ptr<platform::AudioClip> coin, milk;
    platform::Text* label = nullptr;
    ChatHandler* runner = nullptr;
    Chat* chat = nullptr;
    ChatVoiceOver* voiced = nullptr;
    AnimHandler* sequencer = nullptr;
    Anim* sequence = nullptr;
};

}  // namespace

// The lines are stored in lower case and typed out in capitals, so the test waits for "HELLO". Two
// lines take one start and one continue; each call after that leaves the text alone and runs the
// completion list again.
TEST_F(ChatTest, ATypedChatGoesLineByLineAndCompletesOnEveryCallPastTheEnd) {
    runner->StartChat(chat);
    scene.FramesUntil([&] { return Shown() == "HELLO"; }, 120);
    EXPECT_EQ(Shown(), "HELLO");
    runner->ContinueChat();
    scene.FramesUntil([&] { return Shown() == "BYE NOW"; }, 120);
    EXPECT_EQ(Shown(), "BYE NOW");

    runner->ContinueChat();
    // The completion event is logged once a frame has run, not within the call.
    scene.Frames(1);
    EXPECT_EQ(log.Count("chat done"), 1u);
    EXPECT_EQ(Shown(), "BYE NOW") << "the last line stays";
    runner->ContinueChat();
    scene.Frames(1);
    EXPECT_EQ(log.Count("chat done"), 2u);
}

TEST_F(ChatTest, PlayerLinesUseTheStoredVariantAndNpcLinesTheirFirstClip) {
    struct Case {
        int playerType;
        const char* playerClip;
    };
    for (const Case c : {Case{0, "coin"}, Case{1, "milk"}}) {
        SCOPED_TRACE(c.playerType);
        StaticVariables::PlayerType(c.playerType);
        runner->StartChatVoiceOver(voiced);
        EXPECT_EQ(Shown(), "Hi, farmer!") << "shown at once, unchanged";
        EXPECT_EQ(runner->currentVoiceOver->Name(), c.playerClip);
        EXPECT_EQ(Voice().Clip()->Name(), c.playerClip);
        EXPECT_TRUE(Voice().IsPlaying());
        // Called straight away instead of waiting for the first clip to end, so the second line
        // has to replace both the text and the clip that is playing.
        runner->DeliverDialogue();
        EXPECT_EQ(Shown(), "Moo.");
        EXPECT_EQ(Voice().Clip()->Name(), "milk");
        // Drops the wait for the end of this line, which would otherwise run on into the next
        // player type and clear its text.
        runner->StopAllRoutines();
    }
}

// Nobody calls for the next line's step here: the end of the clip alone has to clear the label and
// advance the sequence.
TEST_F(ChatTest, AVoicedLineEndsWithItsClipAndMovesTheSequenceOn) {
    sequencer->StartAnim(sequence);  // step 0 runs; the first line's end asks for step 1
    runner->StartChatVoiceOver(voiced);
    const double took = scene.FramesUntil([&] { return Shown().empty(); });
    // The label has to stay for the length of the clip, give or take the frame in which the end is
    // noticed.
    EXPECT_NEAR(took, coin->Length(), kFrame + 1e-6);
    scene.Frames(1);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"step 0", "step 1"}));
    // Step 0 ran at the start and step 1 at the end of the line, so the index points past both.
    EXPECT_EQ(sequencer->currentIndex, 2);
}

TEST_F(ChatTest, DeliveringPastTheLastLineChangesNothing) {
    runner->StartChatVoiceOver(voiced);
    runner->DeliverDialogue();
    sequencer->StartAnim(sequence);
    scene.Frames(1);
    runner->StopAllRoutines();  // the line's own end is not under test here
    // Read after the routines have stopped, so any later change can only come from the extra call.
    const int sequenceIndex = sequencer->currentIndex;
    const int plays = Plays(Voice(), "milk");

    runner->DeliverDialogue();
    // Three seconds of frames, so that a clip or a sequence step set off by mistake has time to
    // show.
    scene.Frames(static_cast<int>(3 / kFrame));
    EXPECT_EQ(Shown(), "Moo.");
    EXPECT_EQ(runner->currentVoiceOver, milk);
    EXPECT_EQ(Plays(Voice(), "milk"), plays);
    EXPECT_EQ(sequencer->currentIndex, sequenceIndex);
}

// Each line has two clips, so only 0 and 1 are valid. Both 5 and -1 must give no clip, leave the
// voice source silent and still finish the line, or the sequence would wait forever.
TEST_F(ChatTest, AMissingVariantPlaysNothingAndStillEndsTheLine) {
    for (int variant : {5, -1}) {  // past the clips, or a stored value below them
        StaticVariables::PlayerType(variant);
        // Starting again sets the sequence back to its first step, so both rounds can expect the
        // same index.
        sequencer->StartAnim(sequence);
        runner->StartChatVoiceOver(voiced);
        EXPECT_EQ(runner->currentVoiceOver, nullptr) << variant;
        EXPECT_EQ(Plays(Voice(), "coin") + Plays(Voice(), "milk"), 0) << variant;
        // With no clip to wait for, the line is over within two frames.
        scene.Frames(2);
        EXPECT_EQ(Shown(), "") << variant;
        // One step from the start and one from the line's end make 2.
        EXPECT_EQ(sequencer->currentIndex, 2) << variant;
    }
}
