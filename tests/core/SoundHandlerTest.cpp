/*
 * Drives a SoundHandler in a small world with real audio sources and packaged WAV clips, and
 * checks which clip each source holds, its volume, its looping and its play position. The fixture
 * builds a new world for every test and clears the state that outlives one: the installed
 * preferences and the handler's static Instance. A test stores a volume setting first, then asks
 * for a sound, then reads the source. Time moves only through world.Step, so lengths are counted
 * in steps and not waited for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/prefs/Preferences.h"

using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::Music;
using namespace platform;

namespace {

// A clip that fails to load records a failure and is still returned as null, since a function with
// a return value cannot use the asserting macros. The tests later compare the clip's name, which
// is the file name without its extension.
std::shared_ptr<AudioClip> Clip(const char* file) {
    std::string error;
    auto clip = AudioClip::LoadWav(PackageRoot() / "assets" / "audio" / file, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

class SoundHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPreferences(nullptr);
        // Instance is static and the first handler keeps it, so it has to be emptied before this
        // test's handler is made.
        SoundHandler::Instance.Reset();
        SceneObject* o = nullptr;
        {
            // The sources and clips are all assigned while this scope is open, and the first step
            // runs only after it has closed.
            World::BuildScope scope(world);
            o = world.CreateObject("Sound");
            music = world.CreateObject("Music", o)->AddComponent<AudioSource>();
            music->loop = true;
            effects = world.CreateObject("Effects", o)->AddComponent<AudioSource>();
            voice = world.CreateObject("Voice", o)->AddComponent<AudioSource>();
            sound = o->AddComponent<SoundHandler>();
            sound->MainSource = music;
            sound->ClipSource = effects;
            sound->VoiceOverSource = voice;
            sound->MainMusic = Clip("main_music.wav");
            sound->Gameplay = Clip("gameplay_music.wav");
            sound->Coin = Clip("coin.wav");
            sound->Milk = Clip("milk.wav");
            sound->ButtonClick = Clip("button_click.wav");
        }
        world.Step(1.0 / 60.0);
    }
    World world;
    // Plain pointers to components that live in the world above; they are good only as long as it
    // is.
    SoundHandler* sound = nullptr;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    AudioSource* voice = nullptr;
};

}  // namespace

TEST_F(SoundHandlerTest, MusicVolumesFollowTheMusicSetting) {
    struct Case {
        float setting;  // < 0: the default
        Music track;
        const char* clip;
        float volume;
    };
    // The menu track plays at half the music setting and the gameplay track at a quarter. With the
    // default of 0.4 that gives 0.2 and 0.1, and a setting of 1 gives 0.5 for the menu.
    const Case cases[] = {
        {-1, Music::MainMenu, "main_music", 0.2f},
        {-1, Music::Gameplay, "gameplay_music", 0.1f},
        {1.0f, Music::MainMenu, "main_music", 0.5f},
        {0.0f, Music::Gameplay, "gameplay_music", 0.0f},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that a default case does not read the setting of the case
        // before it.
        InstallPreferences(nullptr);
        if (c.setting >= 0) StaticVariables::Music(c.setting);
        StaticVariables::Sound(0.0f);  // effects muted: the music is unaffected
        sound->PlayMusic(static_cast<int>(c.track));
        EXPECT_TRUE(music->IsPlaying());
        EXPECT_EQ(music->Clip()->Name(), c.clip);
        EXPECT_FLOAT_EQ(music->Volume(), c.volume);
        EXPECT_DOUBLE_EQ(music->PlayTime(), 0.0);
    }
}

TEST_F(SoundHandlerTest, AnyOtherMusicValueReplaysTheCurrentTrack) {
    sound->PlayMusic(Music::Gameplay);
    // Half a second of play moves the position off zero, so the zero expected below proves a
    // restart and not a call that did nothing.
    world.Step(0.5);
    sound->PlayMusic(0);
    EXPECT_EQ(music->Clip()->Name(), "gameplay_music");
    EXPECT_FLOAT_EQ(music->Volume(), 0.1f);
    EXPECT_DOUBLE_EQ(music->PlayTime(), 0.0);
}

TEST_F(SoundHandlerTest, CuesShareOneSourceAtTheSoundVolume) {
    StaticVariables::Sound(0.6f);
    sound->PlayAudio(Audio::Milk, true);
    EXPECT_EQ(effects->Clip()->Name(), "milk");
    EXPECT_TRUE(effects->Loop());
    EXPECT_FLOAT_EQ(effects->Volume(), 0.6f);
    // 600 steps are ten seconds of play.
    for (int i = 0; i < 600; ++i) world.Step(1.0 / 60.0);  // a looping cue goes on
    EXPECT_TRUE(effects->IsPlaying());

    sound->PlayAudio(static_cast<int>(Audio::Coin));  // cuts the milk off, does not loop
    EXPECT_EQ(effects->Clip()->Name(), "coin");
    EXPECT_FALSE(effects->Loop());
    const double length = effects->Clip()->Length();
    int frames = 0;
    // The limit of 1000 steps ends the loop if the cue never stops. Playing is only looked at
    // between steps, so the count may differ from the clip's length by up to one step, which is
    // the tolerance below.
    while (effects->IsPlaying() && frames < 1000) {
        world.Step(1.0 / 60.0);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, length, 1.0 / 60.0 + 1e-9);  // ends with its clip

    // The coin has run out by now, so an unknown value does more than leave the source alone: it
    // plays the clip it still holds again.
    sound->PlayAudio(99);  // not a cue: keeps the clip
    EXPECT_EQ(effects->Clip()->Name(), "coin");
    EXPECT_TRUE(effects->IsPlaying());
}

TEST_F(SoundHandlerTest, VoiceLinesUseTheirOwnSource) {
    StaticVariables::Sound(0.0f);
    sound->PlayAudio(Audio::Milk, true);
    sound->PlayVoiceOver(Clip("reach_point.wav"));
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_FLOAT_EQ(voice->Volume(), 0.0f);  // silent, still playing
    EXPECT_TRUE(effects->IsPlaying());       // the cue is not cut
}

TEST_F(SoundHandlerTest, FirstInstanceWinsAndSurvivesSceneLoads) {
    EXPECT_EQ(SoundHandler::Instance.Get(), sound);
    auto* second = world.CreateObject("Sound2")->AddComponent<SoundHandler>();
    EXPECT_EQ(SoundHandler::Instance.Get(), sound);
    // Builds nothing and reports success, so whatever roots are there after the load were carried
    // over from before it.
    struct Empty : SceneSource {
        bool Build(World&, std::string_view, std::vector<std::string>&) override { return true; }
        std::span<const std::string> BuildOrder() const override { return {}; }
    } scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Next"));
    EXPECT_EQ(SoundHandler::Instance.Get(), sound);
    EXPECT_EQ(world.Roots().size(), 2u);  // both copies survive; callers only reach the first
    EXPECT_NE(second, nullptr);
}
