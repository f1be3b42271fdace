/*
 * Builds and steps the world that the farming tests run in. The constructor clears the shared
 * preference store and sound player before opening the build scope, Wake() closes that scope and
 * runs one frame, and the stepping methods then advance by the same fixed frame time.
 */
#include "tests/farming/FarmingTestKit.h"

#include "platform/audio/AudioSource.h"
#include "platform/prefs/Preferences.h"
#include "tests/platform/EngineTestKit.h"

namespace farmingtest {

FarmScene::FarmScene() {
    platform::InstallPreferences(nullptr);
    SoundHandler::Instance.Reset();
    scope_.emplace(world);
}

FarmScene::~FarmScene() {
    // A scene that was never woken still holds its scope open, so it is closed here before the
    // preference store is replaced.
    scope_.reset();
    platform::InstallPreferences(nullptr);
}

platform::SceneObject* FarmScene::Object(std::string name, platform::SceneObject* parent) {
    return world.CreateObject(std::move(name), parent);
}

SoundHandler* FarmScene::AddSoundPlayer() {
    platform::SceneObject* o = Object("Sound");
    auto* sound = o->AddComponent<SoundHandler>();
    sound->MainSource = Object("Music", o)->AddComponent<platform::AudioSource>();
    sound->ClipSource = Object("Effects", o)->AddComponent<platform::AudioSource>();
    sound->VoiceOverSource = Object("Voice", o)->AddComponent<platform::AudioSource>();
    sound->ButtonClick = PackagedClip("button_click.wav");
    sound->SkinChange = PackagedClip("skin_change.wav");
    sound->Coin = PackagedClip("coin.wav");
    sound->Batch = PackagedClip("batch.wav");
    sound->Milk = PackagedClip("milk.wav");
    sound->Axe = PackagedClip("axe.wav");
    sound->Checkpoint = PackagedClip("checkpoint.wav");
    sound->ReachPoint = PackagedClip("reach_point.wav");
    return sound;
}

void FarmScene::Wake() {
    scope_.reset();
    world.Step(kFrame);
}

void FarmScene::Frames(int count) {
    enginetest::StepFrames(world, count, kFrame);
}

double FarmScene::FramesUntil(const std::function<bool()>& done, int limit) {
    const double start = world.Clock().time;
    // The condition is tested before each step, so one that already holds returns 0. Reaching the
    // limit also returns normally, so callers check the condition themselves.
    for (int i = 0; i < limit && !done(); ++i) world.Step(kFrame);
    return world.Clock().time - start;
}

}  // namespace farmingtest
