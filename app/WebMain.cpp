// The web build's entry (cmake/Web.cmake builds this instead of main.cpp and the desktop's
// front ends). The start is a window run's: the settings, the data folder (/data, kept in the
// browser's storage), the preference store, the platform services, the world's systems and
// the first scene. Then the browser drives the frames (emscripten_set_main_loop on its
// animation frames): each polls SDL's events (touches, mouse, keys), steps the world with the
// real frame time, renders and draws the ad overlay.
//
// The page's life (web/library.js tells): hidden, the world stands still and the sound
// stops; shown again, it goes on where it stood, the hidden time not counted. The browser's
// back (history) is the device back key, as Escape is.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/HttpRequest.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/prefs/WebStoreSync.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerInterceptor.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "platform/view/ScreenView.h"
#include "platform/window/EventPump.h"
#include "platform/window/SdlWindow.h"

extern "C" {
// web/library.js
int tillbrook_page_hidden();
int tillbrook_take_back();
void tillbrook_frame_drawn(double stepSeconds);
void tillbrook_game_over(int code);
}

namespace {

constexpr double kMaxFrameTime = 0.1;  // as the desktop window's: a stall does not jump
constexpr const char* kDataFolder = "/data";
constexpr const char* kPackageFolder = "/package";

struct WebGame {
    std::unique_ptr<platform::window::SdlWindow> window;
    std::unique_ptr<platform::gfx::GlRenderer> renderer;
    std::unique_ptr<platform::window::EventPump> events;
    std::unique_ptr<platform::SceneLibrary> scenes;
    std::unique_ptr<platform::World> world;
    double lastTime = 0;  // ms, emscripten_get_now
    bool hidden = false;
    bool backHeld = false;  // a browser back pressed last frame, let go this one
    bool audio = false;
};

WebGame* gGame = nullptr;  // the page's one game, alive as long as the page

void TakeScreen(WebGame& g) {
    g.window->UpdateSize();
    g.events->WindowSize(g.window->Width(), g.window->Height());
}

// The page hidden or shown: the world stands still and the sound with it.
bool FollowPage(WebGame& g) {
    const bool hidden = tillbrook_page_hidden() != 0;
    if (hidden == g.hidden) return hidden;
    g.hidden = hidden;
    if (g.audio) platform::SdlAudioBackend::PauseOutput(hidden);
    if (hidden) {
        g.events->ReleaseAll();
    } else {
        g.lastTime = emscripten_get_now();  // the hidden time is not played
    }
    return hidden;
}

void Frame(WebGame& g) {
    platform::World& world = *g.world;
    g.events->Drain([&] { TakeScreen(g); });
    if (FollowPage(g)) return;
    if (g.backHeld) {
        g.events->QueueBackKey(false);
        g.backHeld = false;
    }
    if (tillbrook_take_back()) {
        g.events->QueueBackKey(true);
        g.backHeld = true;
    }

    const double now = emscripten_get_now();
    const double step = std::clamp((now - g.lastTime) / 1000.0, 1e-4, kMaxFrameTime);
    g.lastTime = now;
    world.Step(step);
    if (!world.QuitRequested()) {
        const int w = g.window->DrawableWidth(), h = g.window->DrawableHeight();
        g.renderer->RenderFrame(world, w, h);
        platform::AdOverlay::Shared().Draw(*g.renderer, w, h);
        g.window->Swap();
        tillbrook_frame_drawn(step);
    }
    if (world.QuitRequested()) {
        emscripten_cancel_main_loop();
        tillbrook_game_over(world.ExitCode());
    }
}

void FrameCallback(void*) {
    // Nothing may unwind into the browser's frame: it would stop the loop for good.
    try {
        Frame(*gGame);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillbrook: %s\n", e.what());
    }
}

bool InstallWorldSystems(WebGame& g) {
    try {
        platform::InstallInput(*g.world, g.events->Input(), nullptr);
        platform::InstallPhysics(*g.world);
        platform::InstallNavigation(*g.world);
        platform::InstallHttp(*g.world, platform::HttpDelivery::OnArrival);
        platform::InstallAdSimulators(*g.world);
        platform::InstallAnalyticsSdk(*g.world);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillbrook: %s\n", e.what());
        return false;
    }
    return true;
}

int Start() {
    auto game = std::make_unique<WebGame>();
    WebGame& g = *game;
    app::AppSettings settings;
    std::string error;
    g.window =
        platform::window::SdlWindow::Open(settings.windowWidth, settings.windowHeight, &error);
    if (!g.window) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 2;
    }
    g.renderer = platform::gfx::GlRenderer::Create(platform::window::SdlWindow::GetProc, &error);
    if (!g.renderer) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 2;
    }
    std::string audioError;
    if (auto audio = platform::SdlAudioBackend::Open(&audioError)) {
        platform::InstallAudioBackend(std::move(audio));
        g.audio = true;
    } else {
        std::fprintf(stderr, "tillbrook: %s; the game runs silent\n", audioError.c_str());
    }
    g.events = std::make_unique<platform::window::EventPump>();
    platform::AdSimulators::PlayerClosesAds(true);

    platform::SetPackageRoot(kPackageFolder);
    if (!app::CheckDataFolder(kDataFolder, error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 2;
    }
    platform::SetDataFolder(kDataFolder);
    platform::InstallWebStoreSync();
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(kDataFolder));
    if (!platform::Device::PackageIdentifier(settings.packageId)) return 2;
    platform::Device::Headless(false);
    platform::Device::ScreenSize(settings.windowWidth, settings.windowHeight);
    platform::PlatformSettings::Install(settings.document);
    if (!platform::FileHost::Install(settings.fileHostBase, &error))
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
    TakeScreen(g);

    g.scenes = std::make_unique<platform::SceneLibrary>(platform::PackageRoot());
    g.world = std::make_unique<platform::World>();
    g.world->SetSceneSource(g.scenes.get());
    if (!InstallWorldSystems(g)) return 2;
    const auto order = g.scenes->BuildOrder();
    if (order.empty()) {
        std::fprintf(stderr, "tillbrook: the scene build order is empty or unreadable\n");
        return 1;
    }
    if (!g.world->LoadSceneNow(order[0])) return g.world->ExitCode();
    g.lastTime = emscripten_get_now();
    gGame = game.release();
    return 0;
}

}  // namespace

namespace {

// The world as the bot reads it: the drawn player, vehicle, guide arrows, field plots and
// furrowed soil (where they stand, which way they face, degrees from +z towards +x, and the
// ground their drawn shape covers), the navigation targets, the route line's corners and the
// camera's heading.
void ReportWorld(platform::World& world, nlohmann::json& out) {
    static constexpr std::string_view kTags[] = {"Player", "Vehicle", "Arrow", "Batch"};
    static constexpr std::string_view kNames[] = {"Soil"};
    static platform::ScreenView view = [] {
        platform::ScreenView v;
        v.WatchTags(kTags);
        v.WatchNames(kNames);
        return v;
    }();
    view.Capture(world);
    auto thing = [](const platform::WorldThing& t, std::string_view tag) {
        return nlohmann::json{{"name", t.name},
                              {"tag", tag},
                              {"x", t.position.x},
                              {"z", t.position.z},
                              {"heading", t.heading},
                              {"min", {t.extentMin.x, t.extentMin.z}},
                              {"max", {t.extentMax.x, t.extentMax.z}}};
    };
    nlohmann::json things = nlohmann::json::array();
    for (std::string_view tag : kTags)
        for (const platform::WorldThing& t : view.Tagged(tag)) things.push_back(thing(t, tag));
    for (const platform::WorldThing& t : view.Named(kNames[0]))
        things.push_back(thing(t, "Untagged"));
    nlohmann::json targets = nlohmann::json::array();
    for (const platform::WorldThing& t : view.NavigationTargets())
        targets.push_back(thing(t, t.label));
    nlohmann::json route = nlohmann::json::array();
    for (const platform::Vector3& c : view.LineCorners("RouteLine")) route.push_back({c.x, c.z});
    out["world"] = std::move(things);
    out["targets"] = std::move(targets);
    out["route"] = std::move(route);
    out["cameraHeading"] = view.CameraHeading();
}

}  // namespace

// What a player sees, for the browser test to find where to tap: each element on top at its
// own centre (so a tap there reaches it) and each text drawn, with its rectangle in the
// canvas's pixels from the top-left corner, and the drawn things of the world the player
// steers by, as JSON. It reports nothing that is not drawn and changes nothing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tillbrook_screen_report() {
    static std::string report;
    nlohmann::json out = {{"scene", ""},
                          {"width", 0},
                          {"height", 0},
                          {"pressable", nlohmann::json::array()},
                          {"texts", nlohmann::json::array()}};
    if (gGame && gGame->world) {
        platform::World& world = *gGame->world;
        const int w = gGame->window->Width(), h = gGame->window->Height();
        const platform::Vector2 screen{static_cast<float>(w), static_cast<float>(h)};
        out["scene"] = world.ActiveSceneName();
        out["width"] = w;
        out["height"] = h;
        auto box = [&](const platform::UIArea& a) {
            return nlohmann::json{
                {"x", a.x}, {"y", h - (a.y + a.height)}, {"w", a.width}, {"h", a.height}};
        };
        auto onScreen = [&](const platform::UIArea& a) {
            return a.width > 0 && a.height > 0 && a.x < w && a.y < h && a.x + a.width > 0 &&
                   a.y + a.height > 0;
        };
        // The ad overlay's parts (a full-screen ad, its close button, a banner) lie over the
        // game's UI: what they cover is not reported.
        const platform::PointerInterceptor* overlay = platform::UIEvents::Interceptor();
        auto covered = [&](platform::Vector2 p) {
            return overlay && !overlay->PartAt(p, screen).empty();
        };
        if (overlay)
            for (std::string_view part :
                 {platform::AdOverlay::kCloseButtonPath, platform::AdOverlay::kAdPath,
                  platform::AdOverlay::kBannerPath})
                if (const auto area = overlay->PartArea(part, screen);
                    area && overlay->PartAt(area->Center(), screen) == part) {
                    nlohmann::json e = box(*area);
                    e["path"] = std::string(part);
                    e["interactable"] = true;
                    out["pressable"].push_back(std::move(e));
                }
        std::vector<platform::UIRect*> rects;
        world.FindObjectsOfType(rects);
        for (const platform::UIRect* r : rects) {
            platform::SceneObject& object = r->GameObject();
            if (!r->IsActiveAndEnabled()) continue;
            const platform::UIArea area = r->ScreenArea(screen);
            if (!onScreen(area)) continue;
            if (!covered(area.Center()) &&
                platform::UIEvents::HitTest(world, area.Center(), screen) == &object) {
                nlohmann::json e = box(area);
                e["path"] = object.Path();
                const auto* button = object.GetComponent<platform::Button>();
                e["interactable"] = !button || button->Interactable();
                out["pressable"].push_back(std::move(e));
            }
            if (const auto* text = object.GetComponent<platform::Text>();
                text && text->IsActiveAndEnabled() && !text->GetText().empty()) {
                nlohmann::json e = box(area);
                e["path"] = object.Path();
                e["text"] = text->GetText();
                out["texts"].push_back(std::move(e));
            }
        }
    }
    out["world"] = nlohmann::json::array();
    if (gGame && gGame->world) ReportWorld(*gGame->world, out);
    report = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return report.c_str();
}

int main() {
    int code = 2;
    try {
        code = Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillbrook: %s\n", e.what());
    }
    if (code != 0) {
        tillbrook_game_over(code);
        return code;
    }
    // Never returns: the page runs the frames from here on.
    emscripten_set_main_loop_arg(FrameCallback, nullptr, 0, 1);
    return 0;
}

#endif  // __EMSCRIPTEN__
