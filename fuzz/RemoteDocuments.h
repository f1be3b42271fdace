/*
 * Parses one body of untrusted bytes as two kinds of JSON record and aborts through Check as soon
 * as a promise fails. ReadRemoteDocuments gives the same body to both readers in turn. Each seeds
 * a record, parses into it and passes the outcome to CheckRefusal; after a refusal it compares the
 * record with its seeds, otherwise it parses again into a second record seeded alike and compares
 * the two.
 */
#pragma once
// A downloaded body read as its callers read it: the ad configuration (HalvoAdsHandler) and
// the cross-promotion list (HalvoCrossPromotion). A refused body leaves the record as it was
// with a one-line reason; an accepted one reads the same twice.
#include <cmath>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/json/JsonRecords.h"
#include "plugins/ads/models/HalvoAdsData.h"
#include "plugins/crosspromo/CrossPromotion.h"

namespace fuzzcheck {

// The error string must be empty before the read, since text left in it would fail the success
// branch.
inline void CheckRefusal(const char* target, bool read, const std::string& error) {
    if (read) {
        Check(target, error.empty(), "no error on success");
        return;
    }
    Check(target, !error.empty(), "a refusal gives a reason");
    Check(target, OneLine(error), "the reason is one line");
}

inline void ReadAdConfiguration(const char* target, std::string_view body) {
    using Halvo::AdPlugin::Models::HalvoAdsData;
    HalvoAdsData config;
    // The seeds expose a partial write: a body that changed UnityAppId before being refused would
    // leave something other than "kept".
    config.UnityAppId = "kept";
    config.GameplayAdInterval = 12.5f;
    config.Banner.UnityBanner.Id = "kept";
    std::string error;
    const bool read = platform::JsonRecords::FromJson(body, config, &error);
    CheckRefusal(target, read, error);
    if (!read) {
        // UnityAdUnits and Events were not seeded, so for them untouched means still empty.
        Check(target,
              config.UnityAppId == "kept" && config.GameplayAdInterval == 12.5f &&
                  config.Banner.UnityBanner.Id == "kept" && config.UnityAdUnits.empty() &&
                  config.Events.empty(),
              "a refused ad configuration leaves the record as it was");
        return;
    }
    HalvoAdsData again;
    // The same seeds as the first record, so that a member the body does not mention cannot make
    // the two differ.
    again.UnityAppId = "kept";
    again.GameplayAdInterval = 12.5f;
    again.Banner.UnityBanner.Id = "kept";
    Check(target, platform::JsonRecords::FromJson(body, again), "an ad configuration reads twice");
    // NaN is unequal to itself, so two NaN intervals count as the same. The lists are compared by
    // length only.
    Check(target,
          again.UnityAppId == config.UnityAppId &&
              again.UnityAdUnits.size() == config.UnityAdUnits.size() &&
              again.AdmobAdUnits.size() == config.AdmobAdUnits.size() &&
              again.Events.size() == config.Events.size() &&
              (again.GameplayAdInterval == config.GameplayAdInterval ||
               (std::isnan(again.GameplayAdInterval) && std::isnan(config.GameplayAdInterval))),
          "an ad configuration reads the same twice");
}

inline void ReadCrossPromotionList(const char* target, std::string_view body) {
    using Halvo::CrossPromoPlugin::CrossPromotion;
    CrossPromotion list;
    // With one unit in place, clearing or growing the list shows in its size and overwriting shows
    // in IconUrl.
    list.CrossPromotionUnits.resize(1);
    list.CrossPromotionUnits[0].IconUrl = "kept";
    std::string error;
    const bool read = platform::JsonRecords::FromJson(body, list, &error);
    CheckRefusal(target, read, error);
    if (!read) {
        Check(target,
              list.CrossPromotionUnits.size() == 1 && list.CrossPromotionUnits[0].IconUrl == "kept",
              "a refused list leaves the record as it was");
        return;
    }
    CrossPromotion again;
    again.CrossPromotionUnits.resize(1);
    again.CrossPromotionUnits[0].IconUrl = "kept";
    Check(target, platform::JsonRecords::FromJson(body, again), "a list reads twice");
    // Has to come before the loop, which indexes both lists up to the length of the first; Check
    // aborts on a mismatch.
    Check(target, again.CrossPromotionUnits.size() == list.CrossPromotionUnits.size(),
          "a list reads the same twice");
    for (size_t i = 0; i < list.CrossPromotionUnits.size(); ++i)
        Check(target,
              again.CrossPromotionUnits[i].IconUrl == list.CrossPromotionUnits[i].IconUrl &&
                  again.CrossPromotionUnits[i].GameUrl == list.CrossPromotionUnits[i].GameUrl,
              "a list's units read the same twice");
}

inline void ReadRemoteDocuments(const char* target, std::string_view body) {
    ReadAdConfiguration(target, body);
    ReadCrossPromotionList(target, body);
}

}  // namespace fuzzcheck
