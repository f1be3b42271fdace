// The main menu's cross-promotion icon: the list and icons from the package's own file host,
// and, with the host unreachable, the packaged list with its packaged icons. Online, the
// shown icon is pressed through the screen and opens its app's store page.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/TextResources.h"
#include "platform/core/Paths.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/kits/DailyReward.h"
#include "platform/ui/Image.h"
#include "plugins/crosspromo/HalvoCrossPromotion.h"
#include "tests/frontend/MainMenuTestKit.h"
#include "tests/platform/ClosedPort.h"
#include "tests/platform/Presses.h"

using Halvo::CrossPromoPlugin::HalvoCrossPromotion;

namespace {

std::vector<std::string> StoreUrls(const std::string& text) {
    std::vector<std::string> urls;
    const nlohmann::json document = nlohmann::json::parse(text);
    for (const auto& unit : document["CrossPromotionUnits"]) urls.push_back(unit["GameUrl"]);
    return urls;
}

std::string HostedList() {
    std::ifstream in(platform::PackageRoot() /
                     "filehost/Morvelkit/File-Hosting/CrossPromotion/com.halvo.tillbrook.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Source {
    const char* name;
    bool reachable;
};

class MainMenuCrossPromotionTest : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        HalvoCrossPromotion::Instance.Reset();
        m.AddTopBar();
    }
    void TearDown() override { HalvoCrossPromotion::Instance.Reset(); }
    menutest::MenuWorld m;
};

TEST_P(MainMenuCrossPromotionTest, TheMenuShowsAnIconThatOpensItsStorePage) {
    const Source source = GetParam();
    std::vector<std::string> expected = StoreUrls(HostedList());
    if (!source.reachable) {
        ASSERT_TRUE(platform::FileHost::Install(
            "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/"));
        expected = StoreUrls(platform::LoadText("CrossPromotion").value_or("{}"));
    }
    ASSERT_FALSE(expected.empty());

    m.Load("MainMenu");
    // The answers come as they arrive: a frame budget beyond any loaded machine's.
    ASSERT_TRUE(m.Until([&] { return m.Shown("CrossPromotion/IconHolder"); }, 2'000'000));
    HalvoCrossPromotion* promo = HalvoCrossPromotion::Instance.Get();
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(m.Until([&] { return !promo->IsDownloading(); }, 2'000'000));
    EXPECT_EQ(promo->Data().GameUrls, expected);  // every icon of the list arrived

    platform::SceneObject* pic = m.Find("CrossPromotion/IconHolder/IconPic");
    ASSERT_NE(pic, nullptr);
    EXPECT_NE(pic->GetComponent<platform::Image>()->GetSprite(), nullptr);
    // Offline the top bar's no-connection panel covers the menu, the icon with it.
    if (!source.reachable) return;
    if (auto* reward = m.Find("DailyReward"))
        reward->GetComponent<platform::kits::DailyReward>()->HidePanel();
    m.Frames(1);
    ASSERT_TRUE(presses::Click(*pic));
    const auto opened = platform::Device::OpenedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], expected[static_cast<size_t>(promo->IconIndex())]);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MainMenuCrossPromotionTest,
                         ::testing::Values(Source{"FromTheFileHost", true},
                                           Source{"HostUnreachable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
