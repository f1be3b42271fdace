// The packaged cross-promotion template against the embedded file host, which serves the
// file host folder of the package: this app's list, every icon it names, the tap on the icon.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEvents.h"
#include "plugins/crosspromo/HalvoCrossPromotion.h"
#include "tests/platform/Presses.h"

using namespace platform;
using Halvo::CrossPromoPlugin::HalvoCrossPromotion;

// Takes the expected store addresses straight from the hosted list on disk, then builds the
// packaged template and lets it fetch the same list from the embedded host. Once the holder shows,
// the icons, the rotation and both buttons are checked in turn. The host, the identifier and
// Instance have to be set before the build, since the component starts fetching from there.
TEST(CrossPromotionTemplateTest, ShowsTheHostedAppsAndOpensTheShownOne) {
    std::ifstream in(PackageRoot() /
                     "filehost/Morvelkit/File-Hosting/CrossPromotion/com.halvo.tillbrook.json");
    const auto hosted = nlohmann::json::parse(in);
    std::vector<std::string> stores;
    for (const auto& unit : hosted["CrossPromotionUnits"]) stores.push_back(unit["GameUrl"]);
    // The tap below is compared with the second entry, so a list that is too short must stop the
    // test here.
    ASSERT_GE(stores.size(), 3u);

    std::string error;
    ASSERT_TRUE(FileHost::Install(FileHost::kEmbedded, &error)) << error;
    Device::PackageIdentifier(Device::kDefaultPackageIdentifier);
    Device::ClearOpenedUrls();
    UIEvents::Reset();
    HalvoCrossPromotion::Instance.Reset();
    World world;
    InstallHttp(world);
    std::vector<std::string> errors;
    const auto promoTemplate = TemplateAsset::LoadFile(PackageRoot(), "CrossPromotion", errors);
    ASSERT_TRUE(promoTemplate) << (errors.empty() ? "" : errors[0]);
    SceneObject* root = promoTemplate->Build(world, nullptr);
    auto* promo = root->GetComponent<HalvoCrossPromotion>();
    ASSERT_NE(promo, nullptr);
    SceneObject* holder = promo->ParentObject.Get();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->ActiveSelf());  // hidden while fetching

    // Downloads take real time, so the limit is on the wall clock. Frames of length 0 keep game
    // time still and the rotation on its first icon.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holder->ActiveSelf() && std::chrono::steady_clock::now() < deadline) world.Step(0);
    ASSERT_TRUE(holder->ActiveSelf());
    // Icons that fail are left out, so equal lists mean that none failed.
    EXPECT_EQ(promo->Data().GameUrls, stores);  // every hosted icon arrived
    EXPECT_EQ(promo->IconPic->GetSprite(), promo->Data().GameIcons[0]);

    // 20 frames of 0.25 s make 5 s, which moves the rotation to the second icon; the tap must
    // therefore open stores[1].
    for (int i = 0; i < 20; ++i) world.Step(0.25);  // one interval on
    ASSERT_TRUE(presses::Click(promo->IconPic->GameObject()));
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(Device::OpenedUrls()[0], stores[1]);

    ASSERT_TRUE(presses::Click(*holder->FindChild("HideIconBtn")));
    EXPECT_FALSE(holder->ActiveSelf());
    FileHost::Stop();
    Device::ClearOpenedUrls();
}
