/*
 * Builds a game world on the packaged scenes and drives it frame by frame for the menu tests. The
 * constructor clears state shared across the process, sets the clock and screen, and installs the
 * input, HTTP and analytics services before any scene loads; the destructor undoes the shared
 * parts. All waiting goes through fixed steps of kFrame, so game time moves only when a test asks
 * for it. Lookups go by object path, and templates are built as root objects.
 */
#include "tests/frontend/MainMenuTestKit.h"
#include "tests/platform/Presses.h"

#include <gtest/gtest.h>

#include "frontend/MenuHandler.h"
#include "platform/core/Paths.h"
#include "platform/core/WallClock.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "plugins/analytics/HalvoAnalytics.h"

namespace menutest {

MenuWorld::MenuWorld() : library_(platform::PackageRoot()) {
    coretest::ResetProcessState();
    MenuHandler::Instance.Reset();
    platform::WallClock::Set(kWallClockStart);
    platform::Device::ScreenSize(1920, 1080);
    platform::Device::ClearOpenedUrls();
    platform::UIEvents::Reset();
    std::string error;
    EXPECT_TRUE(platform::FileHost::Install(platform::FileHost::kEmbedded, &error)) << error;
    input_ = std::make_shared<platform::ScriptedInput>();
    platform::InstallInput(world, input_);
    platform::InstallHttp(world);
    platform::InstallAnalyticsSdk(world);
    world.SetSceneSource(&library_);
}

// The clock, file host, opened links and menu instance are static and outlive this object, so they
// are put back here for the next world built in the same process.
MenuWorld::~MenuWorld() {
    platform::FileHost::Stop();
    platform::WallClock::UseSystemClock();
    platform::Device::ClearOpenedUrls();
    MenuHandler::Instance.Reset();
    coretest::ResetProcessState();
}

// A failed assertion returns from this method only; the caller carries on unless it checks for
// fatal failures.
void MenuWorld::Load(std::string_view scene) {
    ASSERT_TRUE(world.LoadSceneNow(scene)) << scene;
}

void MenuWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
}

void MenuWorld::Seconds(double seconds) {
    // Adding 0.5 rounds to the nearest frame, where the bare cast would cut 32.999 down to 32.
    Frames(static_cast<int>(seconds / kFrame + 0.5));
}

// The condition is tested before each step, so one that already holds costs no frame, and once
// more after the last step.
bool MenuWorld::Until(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world.Step(kFrame);
    }
    return done();
}

bool MenuWorld::Shown(std::string_view path) const {
    const platform::SceneObject* o = world.Find(path);
    return o && o->ActiveInHierarchy();
}

bool MenuWorld::Click(std::string_view path) {
    platform::SceneObject* o = world.Find(path);
    // A missing object fails the test here, whereas Shown just answers false.
    EXPECT_NE(o, nullptr) << path;
    return o && presses::Click(*o);
}

std::string MenuWorld::TextOf(std::string_view path) const {
    const platform::SceneObject* o = world.Find(path);
    const auto* text = o ? o->GetComponent<platform::Text>() : nullptr;
    return text ? text->GetText() : "<none>";
}

void MenuWorld::TapBack() {
    input_->TapKey(platform::KeyCode::Escape);
}

platform::SceneObject* MenuWorld::AddTemplate(const char* templateName) {
    std::vector<std::string> errors;
    const auto asset =
        platform::TemplateAsset::LoadFile(platform::PackageRoot(), templateName, errors);
    EXPECT_TRUE(asset) << (errors.empty() ? "" : errors[0]);
    return asset ? asset->Build(world, nullptr) : nullptr;
}

SoundHandler* MenuWorld::AddSoundPlayer() {
    platform::SceneObject* o = AddTemplate("SoundPlayer");
    return o ? o->GetComponent<SoundHandler>() : nullptr;
}

TopBarHandler* MenuWorld::AddTopBar() {
    platform::SceneObject* o = AddTemplate("TopBar");
    return o ? o->GetComponent<TopBarHandler>() : nullptr;
}

void MenuWorld::AddReadyAnalytics() {
    world.CreateObject("HalvoAnalytics")->AddComponent<Halvo::AnalyticPlugin::HalvoAnalytics>();
    // The instance is fetched anew on each check and may still be null in the first ones.
    EXPECT_TRUE(Until([] {
        auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
        return analytics && analytics->Initialized();
    }));
}

}  // namespace menutest
