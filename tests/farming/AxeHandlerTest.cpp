// Wood cutting played as a player plays it: tap the HUD's axe button, the farmer swings, the
// swing's strike splits the log, the fill grows, the fade covers the screen and its list
// ends the turn. Also the pieces' push and the strike that comes before the turn ended.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/AxeHandler.h"
#include "farming/WoodPiece.h"
#include "gameplay/AnimEventHandler.h"
#include "gameplay/FadeHandler.h"
#include "gameplay/PreparesCalls.h"
#include "gameplay/TaskFunction.h"
#include "gameplay/TimedObjectHandler.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

using coretest::CoreScene;
using coretest::kFrame;
using coretest::Logged;
using coretest::RunLog;

namespace {

GameplayEvent Calls(std::function<void()> call, float time = 0) {
    GameplayEvent event;
    event.Time = time;
    event.DoWork.AddListener(std::move(call));
    return event;
}

// The gameplay scene's wood-cutting corner: the farmer with the packaged controller (its
// swing strikes through AnimEventHandler), a log in a yard, the packaged split-log template,
// the HUD's axe button and fill, and the task fade whose covered moment ends the turn.
struct AxeScene : CoreScene {
    AxeScene() {
        platform::InstallPhysics(world);
        platform::UIEvents::Reset();
        axe = Object("AxeHandler")->AddComponent<AxeHandler>();
        axe->OnComplete = {Logged(log, "complete")};
        std::string error;
        axe->WoodPieces =
            platform::AssetDatabase::Instance().Load<platform::Template>("WoodPieces", error);
        EXPECT_TRUE(axe->WoodPieces) << error;

        platform::SceneObject* yard = Object("Yard");
        yard->GetTransform().Position({5, 0, -3});
        yard->GetTransform().EulerAngles({0, 90, 0});
        wood = Object("Log", yard);
        wood->GetTransform().LocalPosition({1, 0, 0});
        axe->Wood = wood;

        platform::SceneObject* farmer = manager->MainPlayer.Get();
        auto* animator = farmer->AddComponent<platform::Animator>();
        animator->controller =
            platform::AssetDatabase::Instance().Load<platform::AnimatorController>(
                "animation/Farmer.json", error);
        EXPECT_TRUE(animator->controller) << error;
        farmer->AddComponent<AnimEventHandler>()->OnAnimEvents = {Calls([this] {
            log.Add("strike");
            axe->CutWood();
        })};

        button = HudButton("HitAxeBtn");
        button->AddComponent<platform::Image>();
        button->AddComponent<platform::Button>()->OnClick().AddListener([this] {
            log.Add("tap");
            axe->HitAxe();
        });
        hud->HitAxeBtn = button;
        fill = Object("FarmingFill", &hud->GameObject())->AddComponent<platform::Image>();
        fill->raycastTarget = false;  // a fill shows progress; it takes no press
        fill->fillMethod = platform::ImageFillMethod::Horizontal;
        hud->FarmingFill = fill;

        auto* fade = Object("Fade")->AddComponent<FadeHandler>();
        fade->CutWoodEvents = {Calls([this] {
            log.Add("turn");
            axe->NextTurn();
        })};
        hud->TaskFade->AddComponent<TimedObjectHandler>()->OnEnableEvents = {
            Calls([] { FadeHandler::Instance->DoFadeWork(); }, 0.5f),
            Calls([this] { hud->TaskFade->SetActive(false); }, 0.5f)};
        Wake();
        hud->GameStartFade->SetActive(false);
    }
    ~AxeScene() { platform::UIEvents::Reset(); }

    AxeHandler* axe = nullptr;
    platform::SceneObject* wood = nullptr;
    platform::SceneObject* button = nullptr;
    platform::Image* fill = nullptr;
    RunLog log;
};

// A level whose steps will call StartCutting(hits): readied at its start, as StartLevel does.
void PrepareLevelThatCuts(AxeScene& scene, int hits) {
    platform::SceneObject* content = scene.Object("LevelContent");
    auto* steps = content->AddComponent<TaskFunction>();
    steps->GameplayTasks.resize(1);
    std::vector<const platform::MethodInfo*> methods;
    platform::ClassInfoOf<AxeHandler>().FindMethods("StartCutting", methods);
    ASSERT_EQ(methods.size(), 1u);
    steps->GameplayTasks[0].DoWork.Add(platform::Handle<platform::Object>(scene.axe), *methods[0],
                                       hits);
    PreparesCalls::PrepareLevel(*content);
}

}  // namespace

TEST(AxeHandlerTest, EveryTapIsOneStrikeAndTheLastOneCompletes) {
    // Pieces built in the strike, or ahead when the level started: they play the same.
    for (const bool readied : {false, true})
        for (int hits : {1, 4, 12}) {
            SCOPED_TRACE("hits " + std::to_string(hits) + (readied ? ", readied" : ""));
            AxeScene scene;
            const platform::Template& pieceTemplate = *scene.axe->WoodPieces;
            if (readied) PrepareLevelThatCuts(scene, hits);
            EXPECT_EQ(scene.world.ReservedCopies(pieceTemplate), readied ? size_t(hits) : 0u);
            scene.fill->FillAmount(0.7f);
            scene.axe->StartCutting(hits);
            EXPECT_FLOAT_EQ(scene.fill->FillAmount(), 0.7f);  // the fill is left as it was
            EXPECT_TRUE(scene.button->ActiveSelf());

            for (int strike = 1; strike <= hits; ++strike) {
                SCOPED_TRACE("strike " + std::to_string(strike));
                ASSERT_TRUE(scene.button->ActiveInHierarchy());
                const double tapped = scene.world.Clock().time;
                ASSERT_TRUE(presses::Click(*scene.button));
                EXPECT_FALSE(scene.button->ActiveSelf());
                scene.FramesUntil([&] { return !scene.wood->ActiveSelf(); }, 120);
                ASSERT_FALSE(scene.wood->ActiveSelf());
                const double struck = scene.world.Clock().time;
                EXPECT_NEAR(struck - tapped, 0.55, 2 * kFrame);  // the swing's strike

                // The pieces fly free of the hidden log, from where it lay.
                platform::SceneObject* pieces = scene.axe->woodChild.Get();
                ASSERT_TRUE(pieces);
                EXPECT_EQ(pieces->Parent(), scene.wood->Parent());
                EXPECT_TRUE(pieces->ActiveInHierarchy());
                EXPECT_LT(platform::Vector3::Distance(pieces->GetTransform().Position(),
                                                      scene.wood->GetTransform().Position()),
                          1e-4f);

                scene.Frames(3);  // the pushes act in the next fixed step
                auto* piece = pieces->FindChild("UpperRight")->GetComponent<platform::Rigidbody>();
                EXPECT_GT(piece->Velocity().y, 1.0f);
                EXPECT_GT(piece->Velocity().x, 1.0f);

                // 0.5 s after the strike the fill grows for 0.5 s, then the fade comes.
                const float expected = static_cast<float>(strike) / static_cast<float>(hits);
                scene.FramesUntil([&] { return scene.hud->TaskFade->ActiveSelf(); }, 120);
                EXPECT_NEAR(scene.world.Clock().time - struck, 1.0, 2 * kFrame);
                EXPECT_NEAR(scene.fill->FillAmount(), expected, 1e-6f);

                scene.FramesUntil(
                    [&] { return scene.button->ActiveSelf() || scene.log.Count("complete") > 0; },
                    120);
                EXPECT_FALSE(scene.axe->woodChild);
                EXPECT_EQ(scene.log.Count("complete"), strike == hits ? 1u : 0u);
                EXPECT_EQ(scene.wood->ActiveSelf(), strike < hits);
                // The fade covers 0.5 s later; its list ends the turn, which starts the events.
                if (strike == hits) {
                    EXPECT_NEAR(scene.log.TimeOf("complete") - struck, 1.5, 3 * kFrame);
                }
            }
            scene.Frames(120);
            EXPECT_EQ(scene.axe->Strikes(), hits);
            EXPECT_EQ(scene.log.Count("strike"), static_cast<size_t>(hits));
            EXPECT_EQ(scene.log.Count("complete"), 1u);
            EXPECT_FALSE(scene.button->ActiveSelf());
            EXPECT_FALSE(scene.wood->ActiveSelf());
            EXPECT_NEAR(scene.fill->FillAmount(), 1.0f, 1e-6f);
            EXPECT_EQ(scene.world.ReservedCopies(pieceTemplate), 0u);  // every strike took one
        }
}

TEST(AxeHandlerTest, PiecesArePushedInWorldAxesEachTimeTheyAreEnabled) {
    struct Case {
        float yaw;
        float upForce, sideForce;
    };
    const Case cases[] = {{0, 20, 20}, {90, 20, 20}, {200, 5, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw));
        CoreScene scene;
        platform::InstallPhysics(scene.world);
        platform::SceneObject* log = scene.Object("Log");
        log->GetTransform().EulerAngles({0, c.yaw, 30});
        platform::SceneObject* piece = scene.Object("Piece", log);
        auto* body = piece->AddComponent<platform::Rigidbody>();
        body->useGravity = false;
        auto* push = piece->AddComponent<WoodPiece>();
        push->upForce = c.upForce;
        push->sideForce = c.sideForce;
        scene.Wake();  // enabled with the scene: one push, acting in the first fixed step
        EXPECT_TRUE(push->rb == body);

        // A force of F on 1 kg for one fixed step of 0.02 s.
        const platform::Vector3 once{c.sideForce * 0.02f, c.upForce * 0.02f, 0};
        scene.Frames(2);
        EXPECT_LT(platform::Vector3::Distance(body->Velocity(), once), 1e-3f);
        scene.Frames(3);
        EXPECT_LT(platform::Vector3::Distance(body->Velocity(), once),
                  1e-3f);  // not a push per frame

        piece->SetActive(false);
        piece->SetActive(true);
        const platform::Vector3 before = body->Velocity();
        scene.Frames(2);
        EXPECT_LT(platform::Vector3::Distance(body->Velocity() - before, once), 1e-3f);
    }
}

TEST(AxeHandlerTest, AStrikeBeforeTheTurnEndedTakesTheEarlierPiecesAway) {
    AxeScene scene;
    scene.axe->StartCutting(4);
    scene.axe->CutWood();
    const platform::Handle<platform::SceneObject> first = scene.axe->woodChild;
    ASSERT_TRUE(first);
    scene.axe->CutWood();  // two strike events in one swing
    scene.Frames(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(scene.axe->woodChild);
    EXPECT_FLOAT_EQ(scene.axe->progress, 0.5f);
}

TEST(AxeHandlerTest, ALogOfNoHitsCompletesOnTheFirstTurn) {
    AxeScene scene;
    scene.axe->StartCutting(0);
    ASSERT_TRUE(presses::Click(*scene.button));
    scene.FramesUntil([&] { return scene.log.Count("complete") > 0; }, 300);
    EXPECT_EQ(scene.log.Count("strike"), 1u);
    EXPECT_EQ(scene.log.Count("complete"), 1u);
    EXPECT_FALSE(scene.wood->ActiveSelf());
    EXPECT_FALSE(scene.button->ActiveSelf());
    EXPECT_EQ(scene.fill->FillAmount(), 1.0f);
}

TEST(AxeHandlerTest, WithoutALevelFlowControllerTheLastTurnOnlyClearsThePieces) {
    AxeScene scene;
    scene.axe->StartCutting(1);
    scene.axe->CutWood();
    GameManager::Instance.Reset();
    scene.axe->NextTurn();
    scene.Frames(2);
    EXPECT_FALSE(scene.axe->woodChild);
    EXPECT_FALSE(scene.wood->ActiveSelf());
    EXPECT_EQ(scene.log.Count("complete"), 0u);
}

TEST(AxeHandlerTest, TheSwingGoesToTheChosenCharactersModelWhenTheFarmerHasNoAnimatorOfItsOwn) {
    CoreScene scene;
    platform::SceneObject* farmer = scene.manager->MainPlayer.Get();
    std::vector<platform::Animator*> models;
    for (int i = 0; i < 3; ++i) {
        platform::SceneObject* model = scene.Object("Model" + std::to_string(i), farmer);
        auto* animator = model->AddComponent<platform::Animator>();
        std::string error;
        animator->controller =
            platform::AssetDatabase::Instance().Load<platform::AnimatorController>(
                "animation/Farmer.json", error);
        scene.manager->PlayerTypes.push_back(model);
        models.push_back(animator);
    }
    scene.Object("AxeHandler")->AddComponent<AxeHandler>();
    StaticVariables::CurrentPlayer(2);
    scene.Wake();
    AxeHandler::Instance->HitAxe();
    EXPECT_EQ(models[0]->GetInteger("Hit"), 0);
    EXPECT_EQ(models[2]->GetInteger("Hit"), 1);
}
