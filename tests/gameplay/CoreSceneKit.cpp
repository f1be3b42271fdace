/*
 * Builds the scene that the gameplay core tests run in and steps it frame by frame. A CoreScene
 * first clears the process-wide instances, then opens a build scope and creates the manager, the
 * level handler and the HUD in it. A test adds its own objects and sets their fields while that
 * scope is open, then calls Wake() once and drives the world with Frames() or FramesUntil(). The
 * instances are static and outlive any one world, so they are cleared again when the scene goes.
 */
#include "tests/gameplay/CoreSceneKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/ControlHandler.h"
#include "gameplay/FadeHandler.h"
#include "gameplay/TaskHandler.h"
#include "gameplay/TimeHandler.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Text.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/analytics/HalvoAnalytics.h"

namespace fs = std::filesystem;

namespace coretest {

// The handlers are reached through static Instance handles, so whatever one test leaves there
// would be seen by the next. A handler with an Instance of its own that these tests touch needs a
// line here too.
void ResetProcessState() {
    platform::InstallPreferences(nullptr);
    platform::PlatformSettings::Install(nlohmann::json::object());
    platform::kits::VehicleSettings::Reset();
    StaticVariables::waitGameplayAd.reset();
    GameManager::Instance.Reset();
    LevelHandler::Instance.Reset();
    UIHandler::Instance.Reset();
    FadeHandler::Instance.Reset();
    ControlHandler::Instance.Reset();
    LoadingHandler::Instance.Reset();
    TopBarHandler::Instance.Reset();
    SoundHandler::Instance.Reset();
    TimeHandler::Instance.Reset();
    AnimHandler::Instance.Reset();
    TaskHandler::Instance.Reset();
    Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Reset();
    Halvo::AdPlugin::Manager::HalvoAdsHandler::Instance.Reset();
}

ScopedDataFolder::ScopedDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "tillbrook-core-XXXXXX").string();
    // mkdtemp writes the unique name over the X's inside the string itself. If it fails, folder_
    // stays empty, the expectation below reports it, and the destructor removes nothing.
    if (mkdtemp(pattern.data())) folder_ = pattern;
    EXPECT_FALSE(folder_.empty());
    previous_ = platform::DataFolder();
    platform::SetDataFolder(folder_);
}

// The earlier folder is put back before this one is deleted, so the data folder does not point at
// a removed directory. The error code overload reports a failed removal through ec, where a throw
// would leave a destructor.
ScopedDataFolder::~ScopedDataFolder() {
    platform::SetDataFolder(previous_);
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

// The log holds one JSON object per line, and the names come back in file order. A log that does
// not exist yet gives an empty list, while a line that is not JSON or has no event string throws
// and fails the test.
std::vector<std::string> AnalyticsLog() {
    std::vector<std::string> out;
    std::ifstream in(platform::AnalyticsSdk::LogPath());
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
    return out;
}

CoreScene::CoreScene() {
    // The members are already built at this point, so the private data folder is in place before
    // the analytics SDK is installed.
    ResetProcessState();
    platform::InstallAnalyticsSdk(world);

    scope_.emplace(world);
    manager = Object("GameManager")->AddComponent<GameManager>();
    levels = Object("LevelHandler")->AddComponent<LevelHandler>();
    platform::SceneObject* hudObject = Object("HUD");
    hudObject->AddComponent<platform::Canvas>();
    // Panel() and Label() hang their objects under the HUD once this pointer is set, so it must
    // come before the first of those calls; earlier, they would make root objects.
    hud = hudObject->AddComponent<UIHandler>();
    hud->HUDCanvas = Object("HUDCanvas", hudObject);
    hud->CompletePanel = Panel("CompletePanel");
    hud->FailPanel = Panel("FailPanel");
    hud->PausePanel = Panel("PausePanel");
    hud->RespawnPanel = Panel("RespawnPanel");
    hud->HelpDialog = Panel("HelpDialog");
    hud->ObjectivePanel = Panel("ObjectivePanel");
    hud->TaskFade = Panel("TaskFade");
    hud->GameStartFade = Panel("GameStartFade");
    hud->CashText = Label("CashText");
    hud->RewardText = Label("RewardText");
    hud->LevelText = Label("LevelText");
    hud->TotalText = Label("TotalText");
    hud->TimeText = Label("TimeText");
    hud->HelpText = Label("HelpText");
    manager->MainPlayer = Object("Farmer");
}

// This body runs before the members go, so the instances are cleared while the world still exists.
// The members then go in reverse order: a build scope never closed by Wake(), the data folder, and
// the world last.
CoreScene::~CoreScene() {
    ResetProcessState();
}

platform::SceneObject* CoreScene::Object(std::string name, platform::SceneObject* parent) {
    return world.CreateObject(std::move(name), parent);
}

platform::SceneObject* CoreScene::Panel(std::string name) {
    platform::SceneObject* panel = Object(std::move(name), hud ? &hud->GameObject() : nullptr);
    panel->SetActive(false);
    return panel;
}

// Anchors and pivot sit in the lower left corner, so the position is the button's own corner.
// Buttons are 100 wide and 120 apart: the first spans 20 to 120, the second 140 to 240, and the
// gap of 20 keeps a press on one off its neighbour.
platform::SceneObject* CoreScene::HudButton(std::string name) {
    platform::SceneObject* button = Object(std::move(name), &hud->GameObject());
    auto* rect = button->AddComponent<platform::UIRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {100, 100};
    rect->anchoredPosition = {20.0f + 120.0f * static_cast<float>(hudButtons++), 20};
    return button;
}

platform::Text* CoreScene::Label(std::string name) {
    return Object(std::move(name), hud ? &hud->GameObject() : nullptr)
        ->AddComponent<platform::Text>();
}

SoundHandler* CoreScene::AddSoundPlayer() {
    std::optional<platform::World::BuildScope> local;
    // After Wake() the scene's own scope is gone, so a local one holds back the component's waking
    // until the sources and clips are set; it closes on return.
    if (!scope_) local.emplace(world);
    platform::SceneObject* o = Object("Sound");
    auto* sound = o->AddComponent<SoundHandler>();
    sound->MainSource = Object("Music", o)->AddComponent<platform::AudioSource>();
    sound->ClipSource = Object("Effects", o)->AddComponent<platform::AudioSource>();
    sound->VoiceOverSource = Object("Voice", o)->AddComponent<platform::AudioSource>();
    sound->Gameplay = PackagedClip("gameplay_music.wav");
    sound->Axe = PackagedClip("axe.wav");
    sound->Milk = PackagedClip("milk.wav");
    sound->ReachPoint = PackagedClip("reach_point.wav");
    sound->LevelComplete = PackagedClip("level_complete.wav");
    sound->LevelFail = PackagedClip("level_fail.wav");
    return sound;
}

// Values grow with the index so that a mix-up shows: level 2 is "L2", starts at (20, 0, 5) turned
// 60 degrees and pays 300. The order is stored as given, without a check against the count.
void CoreScene::AddLevels(int count, std::vector<int> order) {
    for (int i = 0; i < count; ++i) {
        LevelInfo level;
        level.Name = std::string("L").append(std::to_string(i));
        platform::SceneObject* content = Object(level.Name + "Content");
        content->SetActive(false);
        level.ParentObject = content;
        platform::SceneObject* start = Object(level.Name + "Start");
        start->GetTransform().Position({static_cast<float>(i) * 10.0f, 0.0f, 5.0f});
        start->GetTransform().EulerAngles({0.0f, static_cast<float>(i) * 30.0f, 0.0f});
        level.PlayerPOS = &start->GetTransform();
        level.Objective = "reach level " + std::to_string(i);
        level.Reward = 100 * (i + 1);
        level.Time = 60;
        levels->Levels.push_back(std::move(level));
    }
    levels->LevelOrder = std::move(order);
}

// Objects created after this have no scope around them unless the caller opens one.
void CoreScene::Wake() {
    scope_.reset();
    world.Step(kFrame);
}

void CoreScene::Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
}

// The condition is tested before each step, so one that already holds costs no frame and returns
// 0. Running into the limit returns normally too, so a caller that cares must check the condition
// again.
double CoreScene::FramesUntil(const std::function<bool()>& done, int limit) {
    const double start = world.Clock().time;
    for (int i = 0; i < limit && !done(); ++i) world.Step(kFrame);
    return world.Clock().time - start;
}

void CoreScene::AddReadyAnalytics() {
    platform::SceneObject* o = nullptr;
    {
        // The inner block ends the local scope before any frame is stepped, so the component is
        // awake by the time FramesUntil() polls it.
        std::optional<platform::World::BuildScope> local;
        if (!scope_) local.emplace(world);
        o = Object("Analytics");
        o->AddComponent<Halvo::AnalyticPlugin::HalvoAnalytics>();
    }
    if (scope_) return;  // becomes ready after Wake(); callers step frames
    FramesUntil([] {
        auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
        return analytics && analytics->Initialized();
    });
}

// An unknown name adds an error and leaves the world untouched. A known one counts as built once
// its function returns, since that function has no way to report a failure here.
bool CodeScenes::Build(platform::World& world, std::string_view sceneName,
                       std::vector<std::string>& errors) {
    auto it = scenes.find(sceneName);
    if (it == scenes.end()) {
        errors.push_back("no scene " + std::string(sceneName));
        return false;
    }
    it->second(world);
    return true;
}

}  // namespace coretest
