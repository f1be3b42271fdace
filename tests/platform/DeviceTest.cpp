// Device services: the package identifier check, opening addresses, screen and flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Device.h"

using platform::Device;

TEST(Device, PackageIdentifierPattern) {
    const std::pair<std::string, bool> cases[] = {
        {"com.halvo.tillbrook", true},
        {"a.b", true},
        {"Com.Maker_2.Game_Name9", true},
        {"com.maker.x_", true},
        {"tillbrook", false},  // one segment
        {"", false},
        {"com..tillbrook", false},  // empty segment
        {".com.tillbrook", false},
        {"com.tillbrook.", false},
        {"com.2maker.game", false},  // a segment starts with a digit
        {"com._maker.game", false},
        {"com.maker-co.game", false},
        {"com.maker/../game", false},
        {"com.maker.game?x=1", false},
        {"com.maker.g ame", false},
        {"com.mäker.game", false},
        {"com." + std::string(252, 'a'), false},  // 256 characters
        {"com." + std::string(251, 'a'), true},
    };
    for (const auto& [id, valid] : cases)
        EXPECT_EQ(Device::IsValidPackageIdentifier(id), valid) << id;

    ASSERT_TRUE(Device::PackageIdentifier("com.maker.other"));
    EXPECT_EQ(Device::PackageIdentifier(), "com.maker.other");
    EXPECT_FALSE(Device::PackageIdentifier("not an id"));
    EXPECT_EQ(Device::PackageIdentifier(), "com.maker.other");  // a bad one changes nothing
    ASSERT_TRUE(Device::PackageIdentifier(Device::kDefaultPackageIdentifier));
    EXPECT_EQ(Device::PackageIdentifier(), "com.halvo.tillbrook");
}

TEST(Device, OpenURLIsRecordedHeadless) {
    ASSERT_TRUE(Device::Headless());  // what tests get unless they ask otherwise
    Device::ClearOpenedUrls();
    Device::OpenURL("https://example.com/privacy");
    Device::OpenURL("market://details?id=com.maker.game");
    // Not web or store pages, or not one argument: refused, never handed on.
    for (const char* refused : {"file:///etc/passwd", "-x", "javascript:alert(1)", "https://a b",
                                "https://a\nb", "", "https://"})
        Device::OpenURL(refused);
    Device::OpenURL("HTTP://EXAMPLE.COM/");
    const std::vector<std::string> expected = {
        "https://example.com/privacy", "market://details?id=com.maker.game", "HTTP://EXAMPLE.COM/"};
    EXPECT_EQ(std::vector<std::string>(Device::OpenedUrls().begin(), Device::OpenedUrls().end()),
              expected);
    Device::ClearOpenedUrls();
    EXPECT_TRUE(Device::OpenedUrls().empty());
}

TEST(Device, ScreenAndFlags) {
    Device::ScreenSize(800, 480);
    EXPECT_EQ(Device::ScreenWidth(), 800);
    EXPECT_EQ(Device::ScreenHeight(), 480);
    Device::ScreenSize(0, 100);  // not a size: ignored
    EXPECT_EQ(Device::ScreenWidth(), 800);
    Device::ScreenSize(1280, 720);

    Device::NeverSleep(true);
    EXPECT_TRUE(Device::NeverSleep());
    Device::NeverSleep(false);
    EXPECT_FALSE(Device::NeverSleep());
    Device::CursorLocked(true);
    EXPECT_TRUE(Device::CursorLocked());
    Device::CursorLocked(false);
    EXPECT_FALSE(Device::CursorLocked());
}
