// The overlays a launch creates (sound player, top bar, ads manager, analytics, loading
// overlay) carried through a round of the menus and a level: every screen reaches the ones
// the launch made and adds no second copy, and the one coin box shows the stored coins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Text.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/frontend/MainMenuTestKit.h"

using Halvo::AdPlugin::Manager::HalvoAdsHandler;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using menutest::MenuWorld;

namespace {

template <class T>
std::string Count(const platform::World& world, const char* name) {
    std::vector<T*> found;
    world.FindObjectsOfType(found, true);
    return std::string(name) + " " + std::to_string(found.size()) + "; ";
}

// How many of each persistent component are loaded, inactive ones included.
std::string Census(const platform::World& world) {
    return Count<SoundHandler>(world, "SoundHandler") +
           Count<TopBarHandler>(world, "TopBarHandler") +
           Count<HalvoAdsHandler>(world, "HalvoAdsHandler") +
           Count<HalvoAnalytics>(world, "HalvoAnalytics") +
           Count<LoadingHandler>(world, "LoadingHandler");
}

const std::string kOneEach =
    "SoundHandler 1; TopBarHandler 1; HalvoAdsHandler 1; HalvoAnalytics 1; LoadingHandler 1; ";

}  // namespace

TEST(PersistentOverlaysTest, OneOfEachLastsFromTheMenuThroughALevelAndBack) {
    MenuWorld m;
    platform::InstallPhysics(m.world);
    platform::Preferences().SetInt(PrefsConstants::UserConsent, 1);
    StaticVariables::TotalCoins(500);

    // A later launch: the consent scene makes the overlays, the splash its loading overlay.
    m.Load("Consent");
    ASSERT_TRUE(m.Until([&] { return m.world.ActiveSceneName() == "MainMenu"; }));
    m.Frames(1);
    ASSERT_EQ(Census(m.world), kOneEach);
    const platform::Handle<SoundHandler> sound = SoundHandler::Instance;
    const platform::Handle<TopBarHandler> topBar = TopBarHandler::Instance;
    const platform::Handle<HalvoAdsHandler> ads = HalvoAdsHandler::Instance;
    const platform::Handle<HalvoAnalytics> analytics = HalvoAnalytics::Instance;
    const platform::Handle<LoadingHandler> loading = LoadingHandler::Instance;
    ASSERT_TRUE(sound && topBar && ads && analytics && loading);

    struct Step {
        const char* scene;
        bool coinBox;  // the gameplay scene hides it
    };
    const Step walk[] = {{"LevelSelection", true},
                         {"CharacterSelection", true},
                         {"VehicleSelection", true},
                         {"Gameplay", false},
                         {"MainMenu", true}};
    for (const Step& step : walk) {
        SCOPED_TRACE(step.scene);
        m.Load(step.scene);
        for (int frame = 0; frame < 30; ++frame) {
            m.Frames(1);
            ASSERT_EQ(m.world.ActiveSceneName(), step.scene);
            ASSERT_EQ(Census(m.world), kOneEach) << "frame " << frame;
        }
        EXPECT_EQ(SoundHandler::Instance, sound.Get());
        EXPECT_EQ(TopBarHandler::Instance, topBar.Get());
        EXPECT_EQ(HalvoAdsHandler::Instance, ads.Get());
        EXPECT_EQ(HalvoAnalytics::Instance, analytics.Get());
        EXPECT_EQ(LoadingHandler::Instance, loading.Get());
        EXPECT_EQ(topBar->CoinBox->ActiveSelf(), step.coinBox);
        EXPECT_EQ(topBar->CoinsText->GetText(), "500");
    }
}
