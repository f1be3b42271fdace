// The settings file's "ads" and "analytics" sections from a hostile hand: each parse must
// refuse a bad section with one line per problem naming its key and leave the settings as
// they were, or hand back settings inside the ranges it promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace {

// Binds this target's name to the shared check, so a call here gives only the condition and the
// promise it tests.
void Check(bool ok, const char* what) {
    fuzzcheck::Check("fuzz_sdk_settings", ok, what);
}

// Both sections' refusal paths end here. An empty list fails, and so does a line that starts with
// anything but the section's name or that runs over several lines.
void CheckErrors(const std::vector<std::string>& errors, std::string_view prefix) {
    Check(!errors.empty(), "a refusal gives a reason");
    for (const std::string& line : errors) {
        Check(line.starts_with(prefix), "an error names its section");
        Check(fuzzcheck::OneLine(line), "an error is one line");
    }
}

// Both bounds belong to the range, so 0 and 3600 pass for 0..3600. NaN and the infinities fail at
// isfinite.
bool InRange(double v, double min, double max) {
    return std::isfinite(v) && v >= min && v <= max;
}

void Ads(const nlohmann::json& section) {
    platform::AdSimulatorSettings out;
    // Marker values set before the parse, so that a refusal which had already written something
    // shows up. They also lie inside the ranges checked after success, where a parse may leave a
    // field alone.
    out.seed = 777;
    out.unity.initSeconds = 9;
    out.unityPlacements["kept"] = platform::AdKind::Rewarded;
    std::vector<std::string> errors;
    if (!platform::AdSimulatorSettings::Parse(section, out, errors)) {
        CheckErrors(errors, "ads");
        // The size catches a placement added before the refusal, and the count catches one put in
        // the place of "kept".
        Check(out.seed == 777 && out.unity.initSeconds == 9 && out.unityPlacements.size() == 1 &&
                  out.unityPlacements.count("kept") == 1,
              "a refused ads section leaves the settings as they were");
        return;
    }
    Check(errors.empty(), "no ads error on success");
    for (const platform::AdNetworkBehaviour* n : {&out.admob, &out.unity}) {
        Check(InRange(n->initSeconds, 0, 3600), "initSeconds in 0..3600");
        Check(InRange(n->initFailRate, 0, 1), "initFailRate in 0..1");
        for (const platform::AdKindBehaviour& k : n->kinds) {
            Check(InRange(k.fillRate, 0, 1), "fillRate in 0..1");
            Check(InRange(k.loadSeconds, 0, 3600) && InRange(k.showSeconds, 0, 3600),
                  "load and show seconds in 0..3600");
            Check(InRange(k.complete, 0, 1e6) && InRange(k.skip, 0, 1e6) &&
                      InRange(k.fail, 0, 1e6),
                  "outcome weights in 0..1e6");
            // A single weight may be 0: weights 0, 0, 1 pass, while 0, 0, 0 pass the range checks
            // above and fail here.
            Check(k.complete + k.skip + k.fail > 0, "outcome weights add up to more than 0");
        }
    }
    // Holds whether or not a successful parse keeps the "kept" entry, since its kind is Rewarded.
    for (const auto& [id, kind] : out.unityPlacements)
        Check(kind == platform::AdKind::Interstitial || kind == platform::AdKind::Rewarded,
              "a placement is an interstitial or rewarded");
}

void Analytics(const nlohmann::json& section) {
    platform::AnalyticsSettings out;
    // 5 and 42 are inside the accepted ranges too. checkThrows gets no marker, so the refusal
    // check counts on it starting as false.
    out.dependencyStatus = 5;
    out.checkSeconds = 42;
    std::vector<std::string> errors;
    if (!platform::AnalyticsSettings::FromJson(section, out, errors)) {
        CheckErrors(errors, "analytics");
        Check(out.dependencyStatus == 5 && out.checkSeconds == 42 && !out.checkThrows,
              "a refused analytics section leaves the settings as they were");
        return;
    }
    Check(errors.empty(), "no analytics error on success");
    Check(out.dependencyStatus >= 0 && out.dependencyStatus <= 7, "dependencyStatus in 0..7");
    Check(InRange(out.checkSeconds, 0, platform::AnalyticsSettings::kMaxCheckSeconds),
          "checkSeconds in 0..3600");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read as the app reads its settings file: comments allowed, no exceptions.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // With exceptions off, a syntax error comes back as a discarded value. An array or a bare
    // number parses but can hold no sections, so the run ends there as well.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    // A missing key becomes a JSON null, so both parsers run on every object, even an empty one,
    // and must cope with null.
    const auto section = [&](const char* key) {
        const auto it = doc.find(key);
        return it == doc.end() ? nlohmann::json() : *it;
    };
    Ads(section("ads"));
    Analytics(section("analytics"));
    return 0;
}
