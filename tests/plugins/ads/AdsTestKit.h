#pragma once
// A world with the ads manager and both network adapters built in code, the ad simulators
// installed with a test's settings, and a loopback file host serving the configuration
// document (or failing in a chosen way).

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/core/World.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/ads/admob/Admob.h"
#include "plugins/ads/unity/UnityAds.h"
#include "tests/platform/ClosedPort.h"

namespace adstest {

// The fixture documents under tests/data/ads.
std::string ReadData(const std::string& name);
using nettest::ClosedPort;
// Simulator settings where every load fills at once and every ad closes after `showSeconds`.
nlohmann::json QuickSettings(double showSeconds = 1);

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the file host answers for the configuration: 200 with `text`, another status,
    // or (refused) no server at all.
    void Serve(std::string text, int status = 200);
    void Refuse();

    // Installs the simulators and builds the manager with its adapters; the download starts
    // with the first frame.
    void Build(const nlohmann::json& simulatorSettings);
    // Steps frames until the predicate holds (false if it never did): HTTP answers take a
    // little wall-clock time, so there is a generous frame cap and a deadline, never a sleep.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 200000);
    // Steps this many seconds of frames.
    void StepSeconds(double seconds);
    // Builds, waits for the configuration and for both networks' units to have loaded.
    void StartLoaded(const std::string& document, const nlohmann::json& simulatorSettings);

    std::string Url(const std::string& path) const;
    std::string RequestedPath() const;

    platform::World world_;
    Halvo::AdPlugin::Manager::HalvoAdsHandler* manager_ = nullptr;
    Halvo::AdPlugin::GoogleAdmob::Admob* admob_ = nullptr;
    Halvo::AdPlugin::Unity::UnityAds* unity_ = nullptr;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string document_;
    int status_ = 404;
    bool refuse_ = false;
    std::string requested_;
};

inline constexpr double kFrame = 1.0 / 60.0;

}  // namespace adstest
