// Device services: the package identifier check, opening addresses, screen and flags.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"

using platform::Device;

// An identifier needs at least two segments divided by dots, each starting with an ASCII letter
// and going on with letters, digits or underscores. The whole may have 255 characters: "com." and
// 251 more are accepted, 252 are not.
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

    // With an argument the call sets the identifier and returns whether it was accepted. Without
    // one it reads the current value.
    ASSERT_TRUE(Device::PackageIdentifier("com.maker.other"));
    EXPECT_EQ(Device::PackageIdentifier(), "com.maker.other");
    EXPECT_FALSE(Device::PackageIdentifier("not an id"));
    EXPECT_EQ(Device::PackageIdentifier(), "com.maker.other");  // a bad one changes nothing
    // The identifier outlives the test, so the default is put back for those that follow.
    ASSERT_TRUE(Device::PackageIdentifier(Device::kDefaultPackageIdentifier));
    EXPECT_EQ(Device::PackageIdentifier(), "com.halvo.tillbrook");
}

TEST(Device, OpenURLIsRecordedHeadless) {
    // Checked first, because outside headless mode the calls below would start a real program for
    // each address.
    ASSERT_TRUE(Device::Headless());  // what tests get unless they ask otherwise
    // The list is shared by the process and may hold addresses from an earlier test.
    Device::ClearOpenedUrls();
    Device::OpenURL("https://example.com/privacy");
    Device::OpenURL("market://details?id=com.maker.game");
    // Not web or store pages, or not one argument: refused, never handed on.
    for (const char* refused : {"file:///etc/passwd", "-x", "javascript:alert(1)", "https://a b",
                                "https://a\nb", "", "https://"})
        Device::OpenURL(refused);
    // The scheme is matched without regard to case, and the address is recorded as it was written.
    // Coming after the refused ones, it also shows that a refusal does not stop later calls.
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
    // The size outlives the test, so an ordinary one is left behind.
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

// Window mode hands the address to xdg-open as one argument: shell syntax in it stays text.
TEST(Device, OpenURLRunsXdgOpenWithTheAddressAsOneArgument) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tillbrook_xdg_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "args.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp' && mv '"
               << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    // A file made through a stream is not executable, and the search through PATH would pass over
    // it.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    // Were a shell to read this address, it would create the file `pwned` and replace the parts in
    // $( ) and backquotes. ${IFS} takes the place of a space, which OpenURL refuses.
    const std::string url =
        "https://example.com/a;touch${IFS}" + (dir / "pwned").string() + "&b=$(id)|`id`'\"";
    Device::Headless(false);
    Device::OpenURL(url);
    Device::Headless(true);
    setenv("PATH", oldPath.c_str(), 1);

    // The program runs as a process of its own, so its output may come after OpenURL has returned.
    // If it does not come within five seconds, the text stays empty and the comparison fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The leading 1 is the argument count, and the address must follow unchanged.
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(Device::OpenedUrls().empty());  // window mode records nothing
    fs::remove_all(dir);
}
