// Milking played by holding the HUD's milk button: a tick every half second, 5 % per held
// tick, the looping milk cue, the cow's animation and stream only while held, completion on
// the twentieth held tick; release and resume; the effect source's other cues.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SoundCues.h"
#include "farming/Cow.h"
#include "farming/MilkHandler.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/kits/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

using coretest::CoreScene;
using coretest::kFrame;
using coretest::Logged;
using coretest::RunLog;
using Halvo::Tillbrook::Core::Audio;

namespace {

struct MilkScene : CoreScene {
    explicit MilkScene(bool withSound = true) {
        platform::UIEvents::Reset();
        if (withSound) sound = AddSoundPlayer();
        milk = Object("MilkHandler")->AddComponent<MilkHandler>();
        button = HudButton("MilkBtn");
        button->AddComponent<platform::Image>();
        button->AddComponent<platform::kits::HoldButton>();
        hud->MilkBtn = button;
        fill = Object("MilkFill", &hud->GameObject())->AddComponent<platform::Image>();
        fill->raycastTarget = false;  // a fill shows progress; it takes no press
        hud->MilkFill = fill;
        label = Label("MilkText");
        hud->MilkText = label;

        platform::SceneObject* cowObject = Object("Cow");
        cow = cowObject->AddComponent<Cow>();
        auto* anim = cowObject->AddComponent<platform::Animator>();
        std::string error;
        anim->controller = platform::AssetDatabase::Instance().Load<platform::AnimatorController>(
            "animation/Cow.json", error);
        EXPECT_TRUE(anim->controller) << error;
        cow->IKAnim = anim;
        stream = Object("MilkStream", cowObject);
        stream->SetActive(false);
        cow->MilkParticle = stream;
        cow->OnComplete = {Logged(log, "milked")};
        Wake();
    }
    ~MilkScene() { platform::UIEvents::Reset(); }

    // The cow idles all along; milking stands her still ("Milking" on) and runs the stream.
    bool Milking() const { return cow->IKAnim->GetBool("Milking") && stream->ActiveSelf(); }
    bool Stopped() const { return !cow->IKAnim->GetBool("Milking") && !stream->ActiveSelf(); }
    platform::AudioSource& Effects() const { return *sound->ClipSource.Get(); }
    bool MilkCuePlaying() const {
        return Effects().IsPlaying() && Effects().Clip() == sound->Milk && Effects().Loop();
    }
    // Starts milking and steps to a quarter second past the first tick, half way between
    // ticks, where Ticks(n) then passes exactly n of them.
    void StartBetweenTicks() {
        milk->StartMilking(cow);
        Frames(1 + 15);
    }
    void Ticks(int count) { Frames(30 * count); }

    SoundHandler* sound = nullptr;
    MilkHandler* milk = nullptr;
    Cow* cow = nullptr;
    platform::SceneObject* button = nullptr;
    platform::SceneObject* stream = nullptr;
    platform::Image* fill = nullptr;
    platform::Text* label = nullptr;
    RunLog log;
};

}  // namespace

TEST(MilkHandlerTest, HoldingTheButtonMilksTheCowInTwentyTicks) {
    MilkScene scene;
    scene.fill->FillAmount(0.6f);
    ASSERT_TRUE(presses::Press(*scene.button));
    const double started = scene.world.Clock().time;
    scene.milk->StartMilking(scene.cow);
    EXPECT_EQ(scene.fill->FillAmount(), 0.0f);
    EXPECT_EQ(scene.label->GetText(), "0%");

    // Every label the player sees, frame by frame, until the cow is done.
    std::vector<std::string> labels{scene.label->GetText()};
    double firstTick = -1, done = -1;
    scene.FramesUntil(
        [&] {
            if (labels.back() != scene.label->GetText()) labels.push_back(scene.label->GetText());
            if (firstTick < 0 && scene.milk->progress > 0) {
                firstTick = scene.world.Clock().time;
                EXPECT_TRUE(scene.MilkCuePlaying());
                EXPECT_TRUE(scene.Milking());
            }
            if (done < 0 && scene.milk->progress >= 1) done = scene.world.Clock().time;
            return scene.log.Count("milked") > 0;
        },
        1200);
    std::vector<std::string> expected;
    for (int percent = 0; percent <= 100; percent += 5)
        expected.push_back(std::to_string(percent) + "%");
    EXPECT_EQ(labels, expected);
    // The first tick at the next scheduled-call phase, the twentieth 9.5 s after the start.
    EXPECT_NEAR(firstTick - started, kFrame, 1e-6);
    EXPECT_GE(done - started, 9.5 - 1e-6);
    EXPECT_LT(done - started, 9.5 + kFrame);
    EXPECT_NEAR(scene.log.TimeOf("milked") - done, kFrame, 1e-6);  // through the event runner

    // The completing tick stops the sound and leaves the cow as the last held tick had it.
    EXPECT_FALSE(scene.Effects().IsPlaying());
    EXPECT_TRUE(scene.Milking());
    EXPECT_EQ(scene.milk->progress, 1.0f);
    scene.Frames(60);  // no more ticks, the fill reaches 1
    EXPECT_EQ(scene.fill->FillAmount(), 1.0f);
    EXPECT_EQ(scene.label->GetText(), "100%");
    EXPECT_EQ(scene.log.Count("milked"), 1u);
    EXPECT_FALSE(scene.milk->IsInvoking());
}

TEST(MilkHandlerTest, ReleasingPausesAndHoldingAgainResumes) {
    MilkScene scene;
    ASSERT_TRUE(presses::Press(*scene.button));
    scene.StartBetweenTicks();
    scene.Ticks(5);
    EXPECT_NEAR(scene.milk->progress, 0.30f, 1e-6f);
    EXPECT_EQ(scene.label->GetText(), "30%");
    EXPECT_TRUE(scene.MilkCuePlaying());

    ASSERT_TRUE(presses::Release(*scene.button));
    scene.Frames(1);
    EXPECT_TRUE(scene.Milking());  // until the next tick
    EXPECT_TRUE(scene.MilkCuePlaying());
    scene.Frames(29);
    for (int tick = 0; tick < 4; ++tick) {
        if (tick > 0) scene.Ticks(1);
        EXPECT_TRUE(scene.Stopped());
        EXPECT_FALSE(scene.Effects().IsPlaying());
        EXPECT_NEAR(scene.milk->progress, 0.30f, 1e-6f);
    }
    EXPECT_EQ(scene.label->GetText(), "30%");

    ASSERT_TRUE(presses::Press(*scene.button));
    scene.Ticks(1);
    EXPECT_TRUE(scene.Milking());
    EXPECT_TRUE(scene.MilkCuePlaying());
    EXPECT_EQ(scene.label->GetText(), "35%");
    scene.Ticks(12);
    EXPECT_EQ(scene.label->GetText(), "95%");
    EXPECT_EQ(scene.log.Count("milked"), 0u);
    scene.Ticks(1);  // the twentieth held tick
    EXPECT_EQ(scene.label->GetText(), "100%");
    EXPECT_EQ(scene.log.Count("milked"), 1u);
}

TEST(MilkHandlerTest, AnotherCueOnTheEffectSourceIsLeftByAHeldTickAndStoppedByAReleasedOne) {
    struct Case {
        const char* name;
        bool held;
        bool otherCuePlays;  // after the tick
        bool milkCuePlays;
    };
    const Case cases[] = {
        {"held", true, true, false},
        {"released", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MilkScene scene;
        if (c.held) {
            ASSERT_TRUE(presses::Press(*scene.button));
        }
        scene.sound->PlayAudio(Audio::Axe, true);
        scene.milk->StartMilking(scene.cow);
        scene.Frames(1);  // the first tick
        EXPECT_EQ(scene.Effects().IsPlaying() && scene.Effects().Clip() == scene.sound->Axe,
                  c.otherCuePlays);
        EXPECT_EQ(scene.MilkCuePlaying(), c.milkCuePlays);
        EXPECT_EQ(scene.Milking(), c.held);
        EXPECT_NEAR(scene.milk->progress, c.held ? 0.05f : 0.0f, 1e-6f);
    }
}

TEST(MilkHandlerTest, StartingAgainRestartsTheCountInsteadOfTickingTwiceAsOften) {
    MilkScene scene;
    ASSERT_TRUE(presses::Press(*scene.button));
    scene.milk->StartMilking(scene.cow);
    scene.Frames(40);
    scene.StartBetweenTicks();
    EXPECT_NEAR(scene.milk->progress, 0.05f, 1e-6f);
    scene.Ticks(4);  // one tick per half second, not two
    EXPECT_NEAR(scene.milk->progress, 0.25f, 1e-6f);
    EXPECT_EQ(scene.label->GetText(), "25%");
}

TEST(MilkHandlerTest, WithoutASoundPlayerOrALevelFlowControllerTheCowIsMilkedSilently) {
    MilkScene scene(false);
    GameManager::Instance.Reset();
    ASSERT_TRUE(presses::Press(*scene.button));
    scene.StartBetweenTicks();
    scene.Ticks(19);
    EXPECT_EQ(scene.label->GetText(), "100%");
    EXPECT_EQ(scene.milk->progress, 1.0f);
    EXPECT_FALSE(scene.milk->IsInvoking());  // the ticks end all the same
    EXPECT_TRUE(scene.Milking());
    scene.Frames(60);
    EXPECT_EQ(scene.fill->FillAmount(), 1.0f);
    EXPECT_EQ(scene.log.Count("milked"), 0u);
}
