// The ad demo scene run headless as a user runs it: where its configuration comes from under
// each file host setting, and the analytics events its buttons post.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/AppRunner.h"
#include "tests/platform/ClosedPort.h"

namespace {

using apptest::FreshFolder;
using apptest::Result;
using apptest::RunApp;

const std::filesystem::path kSource = TILLBROOK_SOURCE_DIR;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string StoredAdsData(const std::filesystem::path& data) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'adsData'", -1, &row, nullptr);
        if (row && sqlite3_step(row) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return value;
}

size_t Occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Clicks the two analytics buttons once the service has reported ready.
std::filesystem::path WriteTimeline(const std::filesystem::path& data) {
    const auto file = data / "demo-input.json";
    std::ofstream(file) << R"([{"t": 2, "click": "DemoCanvas/SingleEventBtn"},
                               {"t": 3, "click": "DemoCanvas/ParameterizedEventBtn"}])";
    return file;
}

Result RunDemo(const std::filesystem::path& data, const std::string& fileHostBase) {
    std::filesystem::create_directories(data);
    // An hour of play in about a second of wall time: far longer than a loopback download takes,
    // even on a loaded machine.
    std::vector<std::string> args{"run", "--headless", "--scene", "AdDemo", "--frames", "216000"};
    args.insert(args.end(), {"--data-dir", data.string(), "--input", WriteTimeline(data).string()});
    if (!fileHostBase.empty()) {
        const auto settings = data / "settings.json";
        std::ofstream(settings) << R"({"fileHostBase": ")" << fileHostBase << R"("})";
        args.insert(args.end(), {"--settings", settings.string()});
    }
    return RunApp(args);
}

}  // namespace

TEST(AdDemoRun, TheConfigurationComesFromTheConfiguredFileHost) {
    // A separate local host with a document of its own.
    const std::string served = R"({"AdmobAppId": "ca-app-pub-0000000000000000~0000000000",
                                   "UnityAppId": "1234567", "GameplayAdInterval": 99})";
    httplib::Server server;
    server.Get("/Morvelkit/main/Advertisement/com.halvo.tillbrook.json",
               [&](const httplib::Request&, httplib::Response& res) {
                   res.set_content(served, "application/json");
               });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const int deadPort = nettest::ClosedPort();

    const std::string hosted =
        ReadFile(kSource / "filehost/Morvelkit/main/Advertisement/com.halvo.tillbrook.json");
    const std::string packaged = ReadFile(kSource / "assets/resources/Advertisement.json");
    ASSERT_NE(hosted, packaged);
    struct Case {
        const char* name;
        std::string base;
        std::string expected;
    };
    const Case cases[] = {
        {"embedded file host", "", hosted},
        {"nothing answers", "http://127.0.0.1:" + std::to_string(deadPort) + "/", packaged},
        {"another host", "http://127.0.0.1:" + std::to_string(port) + "/", served},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = FreshFolder("tillbrook-ad-demo");
        Result r = RunDemo(data, c.base);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(StoredAdsData(data), c.expected);

        // The demo's two analytics buttons, each logged once (the ads shown log their own).
        const std::string log = ReadFile(data / "analytics.jsonl");
        EXPECT_EQ(Occurrences(log, R"("event": "PlayBtn"})"), 1u) << log;
        EXPECT_EQ(Occurrences(log, R"("event": "LevelPlay_1"})"), 1u) << log;
    }
    server.stop();
    serving.join();
}
