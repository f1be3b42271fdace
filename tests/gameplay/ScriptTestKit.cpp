/*
 * Builds, steps and clears the small world that the script tests run in. The constructor clears
 * the preferences and the GameManager instance before it creates a new manager inside a build
 * scope, and the destructor clears the preferences again. Stepping goes through one fixed frame
 * length, so a test can turn a frame count into game time.
 */
#include "tests/gameplay/ScriptTestKit.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/prefs/Preferences.h"
#include "tests/platform/EngineTestKit.h"

namespace scripttest {

ScriptScene::ScriptScene() {
    platform::InstallPreferences(nullptr);
    GameManager::Instance.Reset();
    platform::World::BuildScope scope(world);
    manager = world.CreateObject("GameManager")->AddComponent<GameManager>();
}

ScriptScene::~ScriptScene() {
    platform::InstallPreferences(nullptr);
}

platform::SceneObject* ScriptScene::Object(std::string name, platform::SceneObject* parent) {
    return world.CreateObject(std::move(name), parent);
}

SoundHandler* ScriptScene::AddSoundPlayer() {
    SoundHandler::Instance.Reset();
    platform::World::BuildScope scope(world);
    platform::SceneObject* o = Object("Sound");
    auto* sound = o->AddComponent<SoundHandler>();
    sound->MainSource = Object("Music", o)->AddComponent<platform::AudioSource>();
    sound->ClipSource = Object("Effects", o)->AddComponent<platform::AudioSource>();
    sound->VoiceOverSource = Object("Voice", o)->AddComponent<platform::AudioSource>();
    sound->Checkpoint = PackagedClip("checkpoint.wav");
    sound->Coin = PackagedClip("coin.wav");
    return sound;
}

void ScriptScene::Frames(int count) {
    enginetest::StepFrames(world, count, kFrame);
}

// `done` is asked before each step, so a condition that already holds returns 0. When the limit
// runs out, the time stepped is returned all the same.
double ScriptScene::FramesUntil(const std::function<bool()>& done, int limit) {
    const double start = world.Clock().time;
    for (int i = 0; i < limit && !done(); ++i) world.Step(kFrame);
    return world.Clock().time - start;
}

}  // namespace scripttest
