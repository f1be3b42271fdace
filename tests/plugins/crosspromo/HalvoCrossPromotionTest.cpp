// The cross-promotion icon against a loopback file host: the list and its icons, an icon that
// fails left out, rotation every Interval, HideIcon's Delay, the packaged list as fallback.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/TextResources.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Image.h"
#include "plugins/crosspromo/HalvoCrossPromotion.h"
#include "plugins/crosspromo/IconDecoder.h"

using namespace platform;
using Halvo::CrossPromoPlugin::HalvoCrossPromotion;
using Halvo::CrossPromoPlugin::IconDecoder;

namespace {

// Runs the cross-promotion component against an HTTP server on a loopback port. A test fills a
// table of paths and answers, builds a small scene with Create and steps the world until the
// downloads end. The server answers on its own thread, so the answers and the record of requested
// paths share one mutex. Downloads are waited for with frames of length 0, while rotation and
// hiding are driven in game time by frames of 0.25 s, which lets a test pin a change to a single
// frame.
constexpr const char* kListPath = "/Morvelkit/File-Hosting/CrossPromotion/com.halvo.tillbrook.json";
// Served lists name icons as Icons/x.png, relative to the folder of kListPath. This folder has to
// match that, or each icon would be answered with 404.
constexpr const char* kIconFolder = "/Morvelkit/File-Hosting/CrossPromotion/Icons/";

// A file that cannot be opened gives an empty string, not an error, which is why SetUp checks that
// each icon has bytes.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Store(const std::string& app) {
    return "https://play.google.com/store/apps/details?id=com.halvo." + app;
}

// A w x h PNG of a pattern that differs per `seed` and compresses well.
std::string PatternPng(int w, int h, int seed) {
    // Four bytes per pixel, with the sizes widened before multiplying. A 1024 x 1024 picture takes
    // 4,194,304 bytes.
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t p = i / 4;
        // The cast keeps the low byte, so values wrap at 256: column 254 with seed 3 gives 257,
        // stored as 1.
        pixels[i] = static_cast<unsigned char>(p % size_t(w) + size_t(seed));
        pixels[i + 1] = static_cast<unsigned char>(p / size_t(w));
        pixels[i + 2] = static_cast<unsigned char>(seed * 37);
        pixels[i + 3] = 255;
    }
    std::string png;
    // stb hands the encoded bytes to the callback, whose first argument is the &png passed here.
    // The last argument is the length of a row in bytes, w * 4.
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        },
        &png, w, h, 4, pixels.data(), w * 4);
    return png;
}

class CrossPromotionTest : public ::testing::Test {
protected:
    // An answer given only a status and a body goes out as JSON, which is what ServeList relies
    // on.
    struct Answer {
        int status = 404;
        std::string body;
        std::string type = "application/json";
    };

    void SetUp() override {
        Device::PackageIdentifier(Device::kDefaultPackageIdentifier);
        Device::ClearOpenedUrls();
        HalvoCrossPromotion::Instance.Reset();
        const auto icons = PackageRoot() / "filehost/Morvelkit/File-Hosting/CrossPromotion/Icons";
        for (const char* name : {"orchard-hollow", "harbor-haul", "meadow-bakery"}) {
            const std::string png = ReadFile(icons / (std::string(name) + ".png"));
            ASSERT_FALSE(png.empty()) << name;
            Serve(std::string(kIconFolder) + name + ".png", {200, png, "image/png"});
        }
        // Arrives with status 200 but cannot be decoded, so tests can tell a bad picture from a
        // missing one.
        Serve(std::string(kIconFolder) + "garbled.png", {200, "not a picture", "image/png"});
        // Runs on the server's thread. The path is recorded before the lookup, so requests that
        // end in 404 count as well.
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_.push_back(req.path);
            const auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.type);
        });
        // One request per connection, so no idle connection is left open when TearDown stops the
        // server.
        server_.set_keep_alive_max_count(1);
        // Takes any free port, so runs side by side do not collide. Binding here, before the
        // thread starts, makes the port known for the FileHost address below.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        ASSERT_TRUE(FileHost::Install("http://127.0.0.1:" + std::to_string(port_) + "/"));
        InstallHttp(
            world,
            HttpDelivery::NextFrame);  // as a headless run: answers and decodes at fixed frames
    }
    void TearDown() override {
        // stop makes listen_after_bind return, and only then can join finish. The thread has to be
        // joined before the fixture goes, as destroying a joinable std::thread ends the process.
        server_.stop();
        thread_.join();
        // Back to the default: the next user starts the package's own host.
        FileHost::Install(FileHost::kEmbedded);
        FileHost::Stop();
        Device::ClearOpenedUrls();
    }

    // Replaces an earlier answer for the same path, which is how a test changes the list between
    // two downloads while the server is running.
    void Serve(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = std::move(answer);
    }
    // A list of (app, icon file) entries, icons relative to the list's address.
    void ServeList(const std::vector<std::pair<std::string, std::string>>& apps) {
        nlohmann::json units = nlohmann::json::array();
        for (const auto& [app, icon] : apps)
            units.push_back({{"GameUrl", Store(app)}, {"IconUrl", "Icons/" + icon + ".png"}});
        Serve(kListPath, {200, nlohmann::json{{"CrossPromotionUnits", units}}.dump()});
    }
    // Returns a copy made under the lock, so callers can index it while the server goes on
    // recording.
    std::vector<std::string> Requested() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }

    void Create(float delay, float interval) {
        // When Create returns, the component has already hidden the holder and become Instance.
        // Its references and times therefore have to be assigned before this scope closes.
        World::BuildScope scope(world);
        SceneObject* root = world.CreateObject("CrossPromotion");
        holder = world.CreateObject("Holder", root);
        icon = world.CreateObject("Icon", holder)->AddComponent<Image>();
        promo = root->AddComponent<HalvoCrossPromotion>();
        promo->ParentObject = holder;
        promo->IconPic = icon;
        promo->Delay = delay;
        promo->Interval = interval;
    }
    // Zero-length frames while downloads run keep the clocks still. Never a sleep.
    bool StepUntil(const std::function<bool()>& done, double frameTime = 0) {
        // Bounded by 5 s of real time and by a number of frames. The condition is tested before
        // each step, so one that already holds costs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int frame = 0; frame < 2'000'000; ++frame) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(frameTime);
        }
        return done();
    }
    void Seconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 4.75 s gives 19 frames and 29.75 s gives
        // 119. A quarter is exact in binary, so the frame times add up without drift.
        for (int i = 0; i < static_cast<int>(seconds * 4 + 0.5); ++i) world.Step(0.25);
    }
    // Index of the shown icon among the downloaded ones, -1 when hidden or unknown.
    int Shown() const {
        if (!holder->ActiveSelf()) return -1;
        // Compares the sprites themselves. The index counts icons that arrived, not entries of the
        // served list: with two of four failing, the third entry has index 1.
        const auto& icons = promo->Data().GameIcons;
        for (size_t i = 0; i < icons.size(); ++i)
            if (icons[i] == icon->GetSprite()) return static_cast<int>(i);
        return -1;
    }
    bool Showing() const { return holder->ActiveSelf(); }
    // After the downloads: both lists filled once the icon shows.
    bool Downloaded() {
        return StepUntil([&] { return Showing(); });
    }

    World world;
    // holder, icon and promo point into world and are replaced by each Create.
    SceneObject* holder = nullptr;
    Image* icon = nullptr;
    HalvoCrossPromotion* promo = nullptr;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards answers_ and requested_, the two members that both the server's thread and the test
    // use.
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requested_;
};

}  // namespace

TEST_F(CrossPromotionTest, AFailedIconIsLeftOutOfTheRotation) {
    // The second entry fails with 404 and the fourth cannot be decoded. Units keeps all four as
    // listed, while Data holds only the two that arrived, with addresses and icons at matching
    // indices.
    ServeList({{"orchardhollow", "orchard-hollow"},
               {"missing", "not-there"},
               {"harborhaul", "harbor-haul"},
               {"garbled", "garbled"}});
    Create(30, 5);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(HalvoCrossPromotion::Instance.Get(), promo);
    ASSERT_TRUE(Downloaded());
    EXPECT_EQ(Requested()[0], kListPath);
    EXPECT_EQ(promo->Units().size(), 4u);
    ASSERT_EQ(promo->Data().GameIcons.size(), 2u);
    EXPECT_EQ(promo->Data().GameUrls,
              (std::vector<std::string>{Store("orchardhollow"), Store("harborhaul")}));

    const auto& sprite = *promo->Data().GameIcons[0];
    EXPECT_EQ(sprite.Texture()->Width(), 96);
    EXPECT_FLOAT_EQ(sprite.Rect().width, 96);
    EXPECT_FLOAT_EQ(sprite.Rect().height, 96);
    EXPECT_FLOAT_EQ(sprite.Pivot().x, 0);
    EXPECT_FLOAT_EQ(sprite.Pivot().y, 0);
    EXPECT_FLOAT_EQ(sprite.PixelsPerUnit(), 10);

    // The first icon at once, then one change every 5 s of game time, wrapping round.
    std::vector<int> shown{Shown()};
    // 4.75 s must change nothing and the next 0.25 s must change the icon, which places the change
    // in the one frame that reaches 5 s.
    for (int step = 0; step < 4; ++step) {
        Seconds(4.75);
        EXPECT_EQ(Shown(), shown.back()) << "changed early, step " << step;
        Seconds(0.25);
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1, 0}));

    // Index 1 is the third entry of the served list. Opening its store shows that the tap uses the
    // filtered addresses; an index into the full list would open the missing app.
    Seconds(5);
    ASSERT_EQ(Shown(), 1);
    promo->IconClicked();
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(Device::OpenedUrls()[0], Store("harborhaul"));
}

TEST_F(CrossPromotionTest, OneIconKeepsShowing) {
    ServeList({{"meadowbakery", "meadow-bakery"}});
    Create(30, 2);
    ASSERT_TRUE(Downloaded());
    // With a single icon the next index wraps to 0 each time, so the rotation must neither hide it
    // nor run past the end.
    for (int i = 0; i < 5; ++i) {
        Seconds(2);
        EXPECT_EQ(Shown(), 0);
    }
    promo->IconClicked();
    EXPECT_EQ(Device::OpenedUrls().back(), Store("meadowbakery"));
}

TEST_F(CrossPromotionTest, AHiddenIconComesBackAfterTheDelayAtTheNextIcon) {
    ServeList({{"orchardhollow", "orchard-hollow"},
               {"harborhaul", "harbor-haul"},
               {"meadowbakery", "meadow-bakery"}});
    Create(30, 5);
    ASSERT_TRUE(Downloaded());
    ASSERT_EQ(Shown(), 0);
    // Hides 2 s into a 5 s interval, so that a rotation which kept running would show up as an
    // icon during the delay.
    Seconds(2);
    promo->HideIcon();
    EXPECT_FALSE(Showing());

    Seconds(29.75);
    EXPECT_FALSE(Showing());
    Seconds(0.25);  // 30 s: the icon is scheduled back; it shows within a frame or two
    // Coming back may need a few frames but no game time. The steps below have length 0 and the
    // clock is compared afterwards.
    const double back = world.Clock().time;
    for (int frame = 0; frame < 3 && !Showing(); ++frame) world.Step(0);
    EXPECT_EQ(Shown(), 1);  // the next icon in order
    EXPECT_DOUBLE_EQ(world.Clock().time, back);
    // The interval starts afresh when the icon returns: the 2 s shown before hiding do not count,
    // so the change comes after a full 5 s.
    Seconds(4.75);
    EXPECT_EQ(Shown(), 1);
    Seconds(0.25);
    EXPECT_EQ(Shown(), 2);
    Seconds(5);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(CrossPromotionTest, TheDownloadsWaitOnNoGameTime) {
    ServeList({{"orchardhollow", "orchard-hollow"}});
    world.SetTimeScale(0);  // a frozen scene still fetches; the first icon shows on game time
    Create(30, 5);
    // Waits for the icon list and not for the holder, which need not be visible yet in a frozen
    // scene.
    ASSERT_TRUE(StepUntil([&] { return promo->Data().GameIcons.size() == 1; }));
    world.Step(0.25);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(CrossPromotionTest, ThePackagedListStandsInForAFailedFetchAndANonListStopsThePlugin) {
    // The expected addresses come from the packaged resource itself, so the test keeps up when
    // that list is edited.
    const std::optional<std::string> packaged = LoadText("CrossPromotion");
    ASSERT_TRUE(packaged);
    const auto document = nlohmann::json::parse(*packaged);
    std::vector<std::string> expected;
    for (const auto& unit : document["CrossPromotionUnits"]) expected.push_back(unit["GameUrl"]);
    ASSERT_FALSE(expected.empty());

    Serve(kListPath, {500, "server trouble", "text/plain"});
    Create(30, 5);
    ASSERT_TRUE(Downloaded());
    // Also requires that each packaged icon loads, since one that failed would be missing from
    // GameUrls.
    EXPECT_EQ(promo->Data().GameUrls, expected);
    // The frame after Destroy lets the old component go before the next Create builds another.
    world.Destroy(&promo->GameObject());
    world.Step(0);

    // A list that arrives but does not parse stops the plugin: no icons, nothing shown.
    const Answer unparsable[] = {{200, "<html>sign in to continue</html>", "text/html"},
                                 {200, R"({"CrossPromotionUnits": "none"})"}};
    // The first answer is not JSON at all. The second is valid JSON with a string where the list
    // should be, so both the syntax and the shape are covered.
    for (const Answer& answer : unparsable) {
        SCOPED_TRACE(answer.body);
        Serve(kListPath, answer);
        // Requests add up over the whole test, so each round compares with the count it started
        // from.
        const size_t before = Requested().size();
        Create(30, 5);
        ASSERT_TRUE(StepUntil([&] { return Requested().size() > before; }));
        ASSERT_TRUE(StepUntil([&] { return !promo->IsDownloading(); }));
        EXPECT_EQ(Requested().size(), before + 1);  // the list only, no icons
        // 40 s is longer than both the 5 s interval and the 30 s delay, so an icon appearing late
        // by either path would be noticed.
        Seconds(40);
        EXPECT_FALSE(Showing());
        EXPECT_TRUE(promo->Data().GameUrls.empty());
        world.Destroy(&promo->GameObject());
        world.Step(0);
    }
}

TEST_F(CrossPromotionTest, WithoutAnyIconNothingIsShown) {
    ServeList({{"missing", "not-there"}, {"garbled", "garbled"}});
    Create(30, 5);
    // The list and its two icons make three requests. Both icons fail, one with 404 and one in
    // decoding.
    ASSERT_TRUE(StepUntil([&] { return Requested().size() == 3; }));
    Seconds(20);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(promo->Data().GameIcons.empty());
    // With no icon there is no address to open, so a tap must do nothing.
    promo->IconClicked();
    EXPECT_TRUE(Device::OpenedUrls().empty());
    // Hiding and coming back finds no icon to show either.
    promo->HideIcon();
    Seconds(40);
    EXPECT_FALSE(Showing());
}

TEST_F(CrossPromotionTest, DownloadingAgainStartsAfresh) {
    ServeList({{"orchardhollow", "orchard-hollow"}, {"harborhaul", "harbor-haul"}});
    Create(30, 5);
    ASSERT_TRUE(Downloaded());
    ServeList({{"meadowbakery", "meadow-bakery"}});
    promo->Download();
    // Checked without a step in between: Download itself hides the holder and clears the icons of
    // the earlier run.
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(promo->Data().GameIcons.empty());
    ASSERT_TRUE(Downloaded());
    EXPECT_EQ(promo->Data().GameUrls, std::vector<std::string>{Store("meadowbakery")});
    // Two intervals pass. A rotation left over from the old list of two would try to move to an
    // index that no longer exists.
    Seconds(10);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(CrossPromotionTest, DownloadingAgainWhileTheListIsOnTheWayDropsTheFirstFetch) {
    ServeList({{"meadowbakery", "meadow-bakery"}});
    Create(30, 5);
    promo->Download();  // the first list request has not been answered yet
    ASSERT_TRUE(Downloaded());
    ASSERT_TRUE(StepUntil([&] { return !promo->IsDownloading(); }));
    // Gives a late answer to the first fetch time to arrive. If it were still handled, the same
    // store would appear twice.
    for (int frame = 0; frame < 200; ++frame) world.Step(0);
    EXPECT_EQ(promo->Data().GameUrls, std::vector<std::string>{Store("meadowbakery")});
}

TEST_F(CrossPromotionTest, AListBeyondSixtyFourAppsIsCut) {
    std::vector<std::pair<std::string, std::string>> apps(70, {"missing", "not-there"});
    // Index 63 is the 64th and last entry kept, and index 64 the first one cut. Real icons on both
    // sides of the limit show exactly where it falls.
    apps[63] = {"meadowbakery", "meadow-bakery"};
    apps[64] = {"harborhaul", "harbor-haul"};  // past the cut: never fetched
    ServeList(apps);
    Create(30, 5);
    ASSERT_TRUE(Downloaded());
    ASSERT_TRUE(StepUntil([&] { return !promo->IsDownloading(); }));
    EXPECT_EQ(promo->Units().size(), 64u);
    // 63 of the 64 kept entries name the same missing icon and are still requested one by one, so
    // repeated addresses are not merged.
    EXPECT_EQ(Requested().size(), 65u);  // the list and 64 icons
    EXPECT_EQ(promo->Data().GameUrls, std::vector<std::string>{Store("meadowbakery")});
}

// Many large icons: the rotation keeps only the shown icon and the next with their pixels,
// the decoded pixels alive stay under the cap, and an icon over the pixel bound is left out.
TEST_F(CrossPromotionTest, LargeIconsKeepOnlyTheShownAndTheNextDecoded) {
    // Decoded at four bytes per pixel, one 1024 x 1024 icon takes 4 MiB: ten would need 40 MiB,
    // the shown and the next one 8 MiB.
    constexpr int kLarge = 10;
    std::vector<std::pair<std::string, std::string>> apps;
    for (int i = 0; i < kLarge; ++i) {
        const std::string name = "large" + std::to_string(i);
        Serve(std::string(kIconFolder) + name + ".png",
              {200, PatternPng(1024, 1024, i), "image/png"});
        apps.push_back({name, name});
        // Placed between large3 and large4, so the turns below also show that leaving it out
        // closes the gap in the order. Decoded it would take 16 MiB.
        if (i == 3) {  // past the bound: a flat 2048 x 2048 picture, small on the wire
            Serve(std::string(kIconFolder) + "oversized.png",
                  {200, PatternPng(2048, 2048, 0), "image/png"});
            apps.push_back({"oversized", "oversized"});
        }
    }
    ServeList(apps);
    // The peak is kept outside the fixture, so it is reset before Create to cover this test's
    // downloads only.
    IconDecoder::ResetPeak();
    Create(30, 1);
    // Decoded pixels the plugin and the screen hold, counted from the sprites themselves.
    auto held = [&] {
        size_t bytes = 0, sprites = 0;
        // An icon whose pixels were released stays in the list as an empty entry, so indices still
        // match GameUrls and only filled entries are counted.
        for (const auto& sprite : promo->Data().GameIcons)
            if (sprite) {
                bytes += sprite->Texture()->Pixels().size();
                ++sprites;
            }
        return std::pair{bytes, sprites};
    };
    // The limit of two is checked before each frame of the download, so a surplus that is gone by
    // the end is noticed too.
    ASSERT_TRUE(StepUntil([&] {
        EXPECT_LE(held().second, 2u);
        return Showing();
    }));
    ASSERT_EQ(promo->Data().GameUrls.size(), size_t{kLarge});
    EXPECT_EQ(std::count(promo->Data().GameUrls.begin(), promo->Data().GameUrls.end(),
                         Store("oversized")),
              0);
    // 20 turns are two full rounds, so icons released in the first round have to be decoded again
    // in the second.
    for (int turn = 0; turn < 2 * kLarge; ++turn) {
        ASSERT_EQ(Shown(), turn % kLarge) << "turn " << turn;
        const auto [bytes, sprites] = held();
        EXPECT_LE(sprites, 2u) << "turn " << turn;
        EXPECT_LE(bytes, IconDecoder::kMaxDecodedBytes);
        EXPECT_LE(IconDecoder::BytesHeld(), IconDecoder::kMaxDecodedBytes);
        Seconds(1);
    }
    // Covers the moments between the samples taken above, such as a change of icon.
    EXPECT_LE(IconDecoder::PeakBytesHeld(), IconDecoder::kMaxDecodedBytes);
}

// A list host that accepts and never answers: the fetch fails at its time-out and the
// packaged list stands in.
TEST_F(CrossPromotionTest, AListHostThatNeverAnswersFallsBackToThePackagedList) {
    // The socket listens but nothing calls accept. The system still completes the connection, so
    // the client gets through and then waits for an answer that never comes.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the initialiser, which asks the system for a free one. getsockname
    // below reads back which it chose.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_TRUE(
        FileHost::Install("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"));
    InstallHttp(world, HttpDelivery::OnArrival, kHttpNextFrameWaitSeconds, 0.3);

    const auto packaged = nlohmann::json::parse(LoadText("CrossPromotion").value_or("{}"));
    Create(30, 5);
    // The result is kept so that the socket is closed before a failing ASSERT can leave the test.
    const bool ended = StepUntil([&] { return !promo->IsDownloading(); });
    close(silent);
    ASSERT_TRUE(ended);
    EXPECT_EQ(promo->Units().size(), packaged["CrossPromotionUnits"].size());
    EXPECT_EQ(Requested().size(), 0u);  // the working host was never asked
}

// The packaged list's relative icons are read from the package, never from the host; an
// address that leaves the package's icon folder is left out like a failed download.
TEST_F(CrossPromotionTest, ThePackagedListsIconsComeFromThePackage) {
    // The process id in the name keeps runs side by side out of each other's folder.
    const auto package =
        std::filesystem::temp_directory_path() / ("crosspromo-package-" + std::to_string(getpid()));
    const auto resources = package / "assets/resources";
    std::filesystem::create_directories(resources / "CrossPromotion/Icons");
    const std::string png = ReadFile(PackageRoot() /
                                     "filehost/Morvelkit/File-Hosting/CrossPromotion/Icons/"
                                     "orchard-hollow.png");
    // secret.png is a valid picture just above the CrossPromotion folder, so if it is left out,
    // that is due to its address and not its contents.
    for (const char* path : {"CrossPromotion/Icons/orchard-hollow.png", "secret.png"})
        std::ofstream(resources / path, std::ios::binary) << png;
    nlohmann::json units = nlohmann::json::array();
    // One address that climbs out of the folder, one good one, an absolute path and a file that
    // does not exist. Each doubles as the store name, so GameUrls tells which of them came
    // through.
    for (const char* address :
         {"../secret.png", "Icons/orchard-hollow.png", "/etc/hostname", "Icons/not-there.png"})
        units.push_back({{"GameUrl", Store(address)}, {"IconUrl", address}});
    std::ofstream(resources / "CrossPromotion.json")
        << nlohmann::json{{"CrossPromotionUnits", units}}.dump();
    const auto packageRoot = PackageRoot();
    SetPackageRoot(package);

    Serve(kListPath, {500, "server trouble", "text/plain"});
    Create(30, 5);
    // As the package root is shared by the process, it is put back and the folder removed before
    // any ASSERT can leave the test.
    const bool ended = StepUntil([&] { return !promo->IsDownloading(); });
    SetPackageRoot(packageRoot);
    std::filesystem::remove_all(package);
    ASSERT_TRUE(ended);
    EXPECT_EQ(promo->Data().GameUrls, std::vector<std::string>{Store("Icons/orchard-hollow.png")});
    // The test server does offer orchard-hollow.png, so a request for it would have succeeded. Its
    // absence here shows that the icon was read from the package.
    EXPECT_EQ(Requested(), std::vector<std::string>{kListPath});  // the list only
}
