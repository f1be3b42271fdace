/*
 * Builds the world the ads tests run in and steps it by hand. A loopback HTTP server on its own
 * thread answers each GET with the text and status set last, while the test thread steps frames,
 * so the answer and the last requested path are shared under one mutex. SetUp starts the server; a
 * test then picks an answer with Serve or Refuse, calls Build, and steps until the download shows
 * its result. StartLoaded runs that sequence in one call.
 */
#include "tests/plugins/ads/AdsTestKit.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdSimulators.h"
#include "plugins/ads/AdHelper.h"

namespace adstest {

using namespace Halvo::AdPlugin;

std::string ReadData(const std::string& name) {
    // A file that cannot be opened gives an empty string, not a failure. Binary mode keeps the
    // bytes as they are, so tests can compare the stored text with the fixture exactly.
    std::ifstream in(std::string(TILLBROOK_TEST_DATA) + "/ads/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json QuickSettings(double showSeconds) {
    const nlohmann::json kind = {{"fillRate", 1}, {"loadSeconds", 0}, {"showSeconds", showSeconds}};
    return {{"seed", 3},
            {"admob",
             {{"initSeconds", 0},
              {"appOpen", kind},
              {"interstitial", kind},
              {"rewarded", kind},
              {"rewardedInterstitial", kind},
              {"banner", kind}}},
            {"unity",
             {{"initSeconds", 0}, {"interstitial", kind}, {"rewarded", kind}, {"banner", kind}}}};
}

void AdsTest::SetUp() {
    platform::InstallPreferences(nullptr);
    platform::Device::PackageIdentifier(platform::Device::kDefaultPackageIdentifier);
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_ = req.path;
        res.status = status_;
        res.set_content(document_, "application/json");
    });
    // Each connection closes after one answer, so no server worker sits on an idle connection when
    // TearDown stops the server and joins its thread.
    server_.set_keep_alive_max_count(1);
    // Binding before the thread starts makes the port known here, and letting the system choose it
    // avoids clashes between test processes.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping a server that has not started listening yet would leave it listening.
    while (!server_.is_running()) std::this_thread::yield();
    platform::InstallHttp(world_);
}

void AdsTest::TearDown() {
    // The stop must come first: it makes listen_after_bind return, and without that the join would
    // wait forever.
    server_.stop();
    thread_.join();
    platform::InstallPreferences(nullptr);
}

void AdsTest::Serve(std::string text, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    document_ = std::move(text);
    status_ = status;
    refuse_ = false;
}

void AdsTest::Refuse() {
    // No lock is needed because the server thread does not read this flag; Build does, on the test
    // thread.
    refuse_ = true;
}

void AdsTest::Build(const nlohmann::json& simulatorSettings) {
    // The port is fixed here, so Refuse has to be called before Build. A later Serve changes the
    // answer but not the address.
    const int port = refuse_ ? ClosedPort() : port_;
    ASSERT_TRUE(platform::FileHost::Install("http://127.0.0.1:" + std::to_string(port) + "/"));
    platform::InstallAdSimulators(world_, simulatorSettings);

    platform::SceneObject* root = world_.CreateObject("HalvoAdsManager");
    manager_ = root->AddComponent<Manager::HalvoAdsHandler>();
    platform::SceneObject* admobObject = world_.CreateObject("Admob", root);
    admob_ = admobObject->AddComponent<GoogleAdmob::Admob>();
    admob_->appOpen = admobObject->AddComponent<GoogleAdmob::AdmobAppOpen>();
    admob_->banner = admobObject->AddComponent<GoogleAdmob::AdmobBanner>();
    admob_->admobAdaptiveBanner = admobObject->AddComponent<GoogleAdmob::AdaptiveBanner>();
    admob_->intersitial = admobObject->AddComponent<GoogleAdmob::AdmobIntersitial>();
    admob_->rewarded = admobObject->AddComponent<GoogleAdmob::AdmobRewarded>();
    admob_->rewardedInterstitial =
        admobObject->AddComponent<GoogleAdmob::AdmobRewardedInterstitial>();
    platform::SceneObject* unityObject = world_.CreateObject("Unity", root);
    unity_ = unityObject->AddComponent<Unity::UnityAds>();
    unity_->banner = unityObject->AddComponent<Unity::UnityBanner>();
    unity_->interstitial = unityObject->AddComponent<Unity::UnityInterstitial>();
    unity_->rewarded = unityObject->AddComponent<Unity::UnityRewarded>();
    manager_->admobAds = admob_;
    manager_->unityAds = unity_;
}

bool AdsTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frame = 0; frame < maxFrames; ++frame) {
        // Checked before each step, so a condition that already holds costs no frame. The check
        // after the loop covers the last step taken.
        if (done()) return true;
        world_.Step(kFrame);
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    return done();
}

void AdsTest::StepSeconds(double seconds) {
    // Rounds to the nearest frame, because a quotient just under a whole number would lose a frame
    // when truncated: 0.45 s gives 27 frames, 1.1 s gives 66.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) world_.Step(kFrame);
}

void AdsTest::StartLoaded(const std::string& document, const nlohmann::json& simulatorSettings) {
    Serve(document);
    Build(simulatorSettings);
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    // Admob loads its four kinds over 1.5 s, Unity its three over 1.5 s after starting.
    StepSeconds(3);
}

std::string AdsTest::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string AdsTest::RequestedPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

}  // namespace adstest
