/*
 * Registers the fields of the ad configuration records with the platform's record builder, pairing
 * each member with a string name. HalvoAdsData is the root: it nests the banner settings and holds
 * lists of unit entries and placements, whose own registrations stand above it. A member added to
 * a record needs a line here too, or the builder does not learn of it.
 */
#include "plugins/ads/models/AdEventData.h"
#include "plugins/ads/models/AdvertisementData.h"
#include "plugins/ads/models/BannerData.h"
#include "plugins/ads/models/HalvoAdsData.h"

namespace Halvo::AdPlugin::Models {

void AdEventData::Reflect(platform::RecordBuilder<AdEventData>& b) {
    b.Field<&AdEventData::Name>("Name")
        .Field<&AdEventData::Enabled>("Enabled")
        .Field<&AdEventData::AdNetworks>("AdNetworks");
}

// One shape serves both networks, as AdmobAdUnits and UnityAdUnits are lists of it; Name says
// which kind of unit an entry is for.
void AdvertisementData::Reflect(platform::RecordBuilder<AdvertisementData>& b) {
    b.Field<&AdvertisementData::Name>("Name")
        .Field<&AdvertisementData::Enabled>("Enabled")
        .Field<&AdvertisementData::Ids>("Ids");
}

void AdmobBannerData::Reflect(platform::RecordBuilder<AdmobBannerData>& b) {
    b.Field<&AdmobBannerData::Ids>("Ids")
        .Field<&AdmobBannerData::Position>("Position")
        .Field<&AdmobBannerData::Size>("Size");
}

// A single Id, unlike the Admob banner's list, so there is nothing to rotate.
void UnityBannerData::Reflect(platform::RecordBuilder<UnityBannerData>& b) {
    b.Field<&UnityBannerData::Id>("Id").Field<&UnityBannerData::Position>("Position");
}

// The size comes as Width and Height here, in place of a BannerSize code.
void AdaptiveBannerData::Reflect(platform::RecordBuilder<AdaptiveBannerData>& b) {
    b.Field<&AdaptiveBannerData::Ids>("Ids")
        .Field<&AdaptiveBannerData::Enabled>("Enabled")
        .Field<&AdaptiveBannerData::Position>("Position")
        .Field<&AdaptiveBannerData::Width>("Width")
        .Field<&AdaptiveBannerData::Height>("Height");
}

void BannerAd::Reflect(platform::RecordBuilder<BannerAd>& b) {
    b.Field<&BannerAd::Enabled>("Enabled")
        .Field<&BannerAd::AdmobBanner>("AdmobBanner")
        .Field<&BannerAd::UnityBanner>("UnityBanner")
        .Field<&BannerAd::Networks>("Networks");
}

void HalvoAdsData::Reflect(platform::RecordBuilder<HalvoAdsData>& b) {
    b.Field<&HalvoAdsData::AdmobAppId>("AdmobAppId")
        .Field<&HalvoAdsData::UnityAppId>("UnityAppId")
        .Field<&HalvoAdsData::Banner>("Banner")
        .Field<&HalvoAdsData::AdmobAdaptiveBanner>("AdmobAdaptiveBanner")
        .Field<&HalvoAdsData::AdmobAdUnits>("AdmobAdUnits")
        .Field<&HalvoAdsData::UnityAdUnits>("UnityAdUnits")
        .Field<&HalvoAdsData::Events>("Events")
        .Field<&HalvoAdsData::GameplayAdInterval>("GameplayAdInterval");
}

}  // namespace Halvo::AdPlugin::Models
