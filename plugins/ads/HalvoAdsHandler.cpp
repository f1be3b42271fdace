/*
 * Loads the ad configuration, starts the AdMob and Unity networks with it, and routes each ad
 * request to a network. Start leads to Download, whose routine fills AdConfig, sets isDownloaded
 * and then calls Initialize. Until that flag is set the show calls do nothing, except ShowBanner,
 * whose routine waits for it. Interstitial and rewarded requests walk the placement's network list
 * in the document's order and use the first network that is ready. Standard banners take the first
 * known network listed and wait for it to start, and the bannerHides counter lets HideBanner end
 * that wait.
 */
#include "plugins/ads/HalvoAdsHandler.h"

#include "platform/assets/TextResources.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/json/JsonRecords.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "plugins/ads/admob/Admob.h"
#include "plugins/ads/unity/UnityAds.h"

namespace Halvo::AdPlugin::Manager {

using namespace Models;

platform::Handle<HalvoAdsHandler> HalvoAdsHandler::Instance;
// Half a second: the step of the polling loops below and the pause between starting the two
// networks.
const platform::WaitForSecondsRealtime HalvoAdsHandler::waitTime{0.5f};

// The registered strings are given apart from the C++ names, so renaming a member leaves its
// registered name alone unless the string is changed too.
void HalvoAdsHandler::Reflect(platform::ClassBuilder<HalvoAdsHandler>& b) {
    b.Field<&HalvoAdsHandler::admobAds>("admobAds")
        .Field<&HalvoAdsHandler::unityAds>("unityAds")
        .Method<&HalvoAdsHandler::Download>("Download")
        .Method<&HalvoAdsHandler::Initialize>("Initialize")
        .Method<&HalvoAdsHandler::ShowBanner>("ShowBanner")
        .Method<&HalvoAdsHandler::HideBanner>("HideBanner")
        .Method<&HalvoAdsHandler::ShowAdaptiveBanner>("ShowAdaptiveBanner")
        .Method<&HalvoAdsHandler::HideAdaptiveBanner>("HideAdaptiveBanner");
}
TB_REGISTER_CLASS(HalvoAdsHandler)

namespace {

// Finds the entry whose Name equals the enum value's text. A value without a name gives null at
// once, since it would otherwise match an entry whose Name is empty. With duplicates the first
// entry wins. The result points into the vector, so it lives only as long as the configuration
// that holds it.
template <class T, class E>
const T* FindByName(const std::vector<T>& entries, E value, std::string_view (*name)(E)) {
    const std::string_view wanted = name(value);
    if (wanted.empty()) return nullptr;
    for (const T& entry : entries)
        if (entry.Name == wanted) return &entry;
    return nullptr;
}

}  // namespace

// Instance is the handle AdHelper reads, so the handler registers itself here, ahead of the
// download begun in Start.
void HalvoAdsHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    GetWorld().DontDestroyOnLoad(&GameObject());
}

void HalvoAdsHandler::Start() {
    Download();
}

GoogleAdmob::Admob* HalvoAdsHandler::GoogleAdmob() const {
    return admobAds.Get();
}

Unity::UnityAds* HalvoAdsHandler::UnityAd() const {
    return unityAds.Get();
}

// --- Start-up --------------------------------------------------------------------------------

void HalvoAdsHandler::Download() {
    StartRoutine(DownloadTimed());
}

void HalvoAdsHandler::Initialize() {
    StartRoutine(InitializeTimed());
}

// Takes the document from the file host when there is a base address and a valid package
// identifier, else from the packaged resource. An unsuccessful request also ends at the packaged
// copy, because only success sets fetched.
platform::Routine HalvoAdsHandler::DownloadTimed() {
    std::string text;
    bool fetched = false;
    const std::string_view package = platform::Device::PackageIdentifier();
    const std::string base = platform::FileHost::BaseUrl();
    // An identifier that could bend the URL is never sent; the packaged copy serves instead.
    if (!base.empty() && platform::Device::IsValidPackageIdentifier(package)) {
        // The address is the base, kConfigPath, the package identifier and ".json" joined as they
        // stand, with no separator added here.
        auto request =
            platform::HttpRequest::Get(base + kConfigPath + std::string(package) + ".json");
        co_await *request;
        if (request->Result() == platform::HttpResult::Success) {
            text = request->Text();
            platform::Preferences().SetString(adsData, text);
            fetched = true;
        }
    }
    if (!fetched) text = platform::LoadText(kPackagedResource).value_or(std::string());
    platform::Preferences().SetString(adsData, text);
    // The text to parse is read back from the preferences, so what is parsed is what they hold.
    text = platform::Preferences().GetString(adsData, "");

    // Parsed into a new object, not into AdConfig, so a failed parse cannot leave it half filled.
    // A method that holds the old configuration also keeps it intact when a new one takes its
    // place.
    auto config = std::make_shared<HalvoAdsData>();
    // A document that does not parse leaves everything as it was.
    if (!platform::JsonRecords::FromJson(text, *config)) co_return;
    // Keep this order: code that sees isDownloaded set uses AdConfig without a null test.
    AdConfig = std::move(config);
    isDownloaded = true;
    Initialize();
}

// When DownloadTimed calls Initialize the flag is already set and the loop passes at once. An
// earlier call polls here until a configuration has loaded.
platform::Routine HalvoAdsHandler::InitializeTimed() {
    while (!isDownloaded) co_await waitTime;
    if (GoogleAdmob::Admob* admob = admobAds.Get()) admob->Initialize();
    co_await waitTime;
    // The handle is read after the pause, not before it, so a component that went away meanwhile
    // is skipped. Unity gets its settings from AdConfig here, while AdMob's Initialize takes no
    // arguments.
    if (Unity::UnityAds* unity = unityAds.Get(); unity && AdConfig)
        unity->Load(AdConfig->UnityAppId, AdConfig->UnityAdUnits, AdConfig->Banner.UnityBanner);
}

// --- Lookups ---------------------------------------------------------------------------------

const AdEventData* HalvoAdsHandler::GetAdEvent(AdEvent adEvent) const {
    // Null means either no configuration yet or no entry of that name; callers treat both as a
    // placement that is switched off.
    return AdConfig ? FindByName(AdConfig->Events, adEvent, &AdEventName) : nullptr;
}

// The entry belongs to AdConfig. A caller that uses it across a callback must hold the shared
// pointer, as ShowRewardedAd does.
const AdvertisementData* HalvoAdsHandler::GetAdmobAdverstisementData(AdUnit adUnit) const {
    return AdConfig ? FindByName(AdConfig->AdmobAdUnits, adUnit, &AdUnitName) : nullptr;
}

const AdvertisementData* HalvoAdsHandler::GetUnityAdverstiementData(AdUnit adUnit) const {
    return AdConfig ? FindByName(AdConfig->UnityAdUnits, adUnit, &AdUnitName) : nullptr;
}

// --- Availability ----------------------------------------------------------------------------

bool HalvoAdsHandler::IsAppOpenAvailable() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    // The component and its app-open part may each be absent, which counts as not available.
    return admob && admob->AppOpen() && admob->AppOpen()->IsAdAvailable();
}

bool HalvoAdsHandler::IsInterstitialAvailable() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    const Unity::UnityAds* unity = unityAds.Get();
    // One ready network is enough; which one is used is decided in ShowInterstitial by the
    // placement's order.
    return (admob && admob->Interstitial() && admob->Interstitial()->IsAvailable()) ||
           (unity && unity->InterstitialAvailable());
}

bool HalvoAdsHandler::IsRewardedAdAvailable() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    const Unity::UnityAds* unity = unityAds.Get();
    return (admob && admob->Rewarded() && admob->Rewarded()->IsAvailable()) ||
           (unity && unity->RewardedAvailable());
}

bool HalvoAdsHandler::IsRewardedInterstitialAvailable() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    // Only AdMob is asked, as ShowRewardedInterstitial has no other network to use.
    return admob && admob->RewardedInterstitial() && admob->RewardedInterstitial()->IsAvailable();
}

bool HalvoAdsHandler::IsBannerShowing() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    return admob && admob->Banner() && admob->Banner()->IsBannerShowing();
}

bool HalvoAdsHandler::IsAdaptiveBannerShowing() const {
    const GoogleAdmob::Admob* admob = admobAds.Get();
    return admob && admob->AdmobAdaptiveBanner() && admob->AdmobAdaptiveBanner()->IsBannerShowing();
}

// --- Full-screen ads -------------------------------------------------------------------------

void HalvoAdsHandler::ShowAppOpen(std::function<void()> onClose) {
    if (!isDownloaded) return;
    // The app-open ad is governed by its AdMob unit entry, not by a placement: a missing or
    // disabled entry shows nothing.
    const AdvertisementData* unit = GetAdmobAdverstisementData(AdUnit::AppOpen);
    if (!unit || !unit->Enabled) return;
    if (GoogleAdmob::Admob* admob = admobAds.Get(); admob && admob->AppOpen())
        admob->AppOpen()->ShowAdIfAvailable(std::move(onClose));
}

void HalvoAdsHandler::ShowInterstitial(AdEvent adEvent, std::function<void()> onSuccess) {
    if (!isDownloaded) return;
    // Held for the walk: a callback may replace the configuration.
    const std::shared_ptr<HalvoAdsData> config = AdConfig;
    const AdEventData* placement = GetAdEvent(adEvent);
    if (!placement || !placement->Enabled) return;
    GoogleAdmob::Admob* admob = admobAds.Get();
    Unity::UnityAds* unity = unityAds.Get();
    // The list order is the priority. With Unity before Admob, an unready Unity is passed over and
    // AdMob is tried; when both are ready Unity shows.
    for (AdNetwork network : placement->AdNetworks) {
        if (network == AdNetwork::Unity) {
            if (unity && unity->Interstitial() && unity->InterstitialAvailable()) {
                // Readiness is tested before the move, so a network passed over leaves onSuccess
                // whole for the next. Once it has been moved the walk must end.
                unity->Interstitial()->Show(std::move(onSuccess));
                return;
            }
        } else if (network == AdNetwork::Admob) {
            if (admob && admob->Interstitial() && admob->Interstitial()->IsAvailable()) {
                admob->Interstitial()->ShowAdmobInterstitial(std::move(onSuccess));
                return;
            }
        }
    }
}

void HalvoAdsHandler::ShowRewardedAd(std::function<void()> success, std::function<void()> failure) {
    if (!isDownloaded) return;
    // Keeps alive the entries that the three lookups below point to, even if AdConfig is replaced
    // during the walk.
    const std::shared_ptr<HalvoAdsData> config = AdConfig;
    // The callbacks are kept in members, and each new request replaces the pair before its
    // placement is checked.
    onRewardSuccess = std::move(success);
    onRewardFailure = std::move(failure);
    const AdvertisementData* admobUnit = GetAdmobAdverstisementData(AdUnit::Rewarded);
    const AdvertisementData* unityUnit = GetUnityAdverstiementData(AdUnit::Rewarded);
    const AdEventData* placement = GetAdEvent(AdEvent::Rewarded);
    if (!placement || !placement->Enabled) return;
    GoogleAdmob::Admob* admob = admobAds.Get();
    Unity::UnityAds* unity = unityAds.Get();
    for (AdNetwork network : placement->AdNetworks) {
        if (network == AdNetwork::Unity) {
            // Unlike a plain interstitial, a rewarded ad also needs its network's own unit entry
            // to be present and enabled. The same holds for AdMob below.
            if (unityUnit && unityUnit->Enabled && unity && unity->Rewarded() &&
                unity->RewardedAvailable()) {
                // Passed without a move, so the members still hold the callbacks after the ad has
                // started.
                unity->Rewarded()->Show(onRewardSuccess, onRewardFailure);
                return;
            }
        } else if (network == AdNetwork::Admob) {
            if (admobUnit && admobUnit->Enabled && admob && admob->Rewarded() &&
                admob->Rewarded()->IsAvailable()) {
                admob->Rewarded()->ShowAdmobRewarded(onRewardSuccess, onRewardFailure);
                return;
            }
        }
    }
}

// No network walk and no placement check: the AdMob unit entry alone decides. The callbacks share
// the members used by ShowRewardedAd.
void HalvoAdsHandler::ShowRewardedInterstitial(std::function<void()> success,
                                               std::function<void()> failure) {
    if (!isDownloaded) return;
    onRewardSuccess = std::move(success);
    onRewardFailure = std::move(failure);
    const AdvertisementData* unit = GetAdmobAdverstisementData(AdUnit::RewardedInterstitial);
    if (!unit || !unit->Enabled) return;
    if (GoogleAdmob::Admob* admob = admobAds.Get(); admob && admob->RewardedInterstitial())
        admob->RewardedInterstitial()->ShowRewardedInterstitialAd(onRewardSuccess, onRewardFailure);
}

// --- Banners ---------------------------------------------------------------------------------

void HalvoAdsHandler::ShowBanner() {
    // The work goes to a routine because the configuration or the network may not be ready, so the
    // banner can come up well after this returns.
    if (IsBannerShowing()) return;
    StartRoutine(ShowBannerTimed());
}

platform::Routine HalvoAdsHandler::ShowBannerTimed() {
    // A HideBanner while this waits ends it: a banner hidden before its network was ready
    // must not come up later beside the adaptive one.
    const unsigned hides = bannerHides;
    while (!isDownloaded) {
        co_await waitTime;
        // The test follows each wait, since a hide can only come in between. If the count was 3 at
        // the start, a HideBanner makes it 4 and this routine ends, while a later ShowBanner
        // starts from 4 and goes on.
        if (bannerHides != hides) co_return;
    }
    // The loop above ends only once isDownloaded is set, and by then AdConfig is set too.
    if (!AdConfig->Banner.Enabled) co_return;
    // A copy, because the loop waits inside its body: a configuration replaced meanwhile could
    // free the list being walked.
    const std::vector<AdNetwork> networks = AdConfig->Banner.Networks;
    for (AdNetwork network : networks) {
        if (network == AdNetwork::Admob) {
            // The first network reached is the one used, however long it takes to start.
            while (!(admobAds && admobAds->Initialized())) {
                co_await waitTime;
                if (bannerHides != hides) co_return;
            }
            // AdConfig is read again after the wait, so a configuration loaded meanwhile supplies
            // the banner's settings.
            if (GoogleAdmob::AdmobBanner* banner = admobAds->Banner())
                banner->Load(AdConfig->Banner.AdmobBanner);
            // Ends the routine even if AdMob has no banner part; the networks after it are not
            // tried.
            co_return;
        }
        if (network == AdNetwork::Unity) {
            while (!(unityAds && unityAds->Initialized())) {
                co_await waitTime;
                if (bannerHides != hides) co_return;
            }
            // Show needs no settings, because InitializeTimed already passed the Unity banner's to
            // Load.
            if (Unity::UnityBanner* banner = unityAds->Banner()) banner->Show();
            co_return;
        }
    }
}

void HalvoAdsHandler::HideBanner() {
    // Counted even when no banner is up, since that is when a ShowBannerTimed may still be
    // waiting. Only a difference is tested, so the unsigned count may wrap.
    ++bannerHides;
    if (GoogleAdmob::Admob* admob = admobAds.Get(); admob && admob->Banner())
        admob->Banner()->HideAdmobBanner();
    // Both networks are told to hide, because nothing here records which one showed the banner.
    if (Unity::UnityAds* unity = unityAds.Get(); unity && unity->Banner())
        unity->Banner()->HideUnityBanner();
}

void HalvoAdsHandler::ShowAdaptiveBanner() {
    // Does not wait as ShowBanner does: a call before the configuration has loaded is dropped. The
    // flag test must also come before AdConfig is used on the next line.
    if (!isDownloaded || IsAdaptiveBannerShowing()) return;
    if (!AdConfig->AdmobAdaptiveBanner.Enabled) return;
    if (GoogleAdmob::Admob* admob = admobAds.Get(); admob && admob->AdmobAdaptiveBanner())
        admob->AdmobAdaptiveBanner()->Load(AdConfig->AdmobAdaptiveBanner);
}

// Leaves bannerHides alone: adaptive banners have no waiting routine to end, and raising the count
// would cancel a standard banner's wait.
void HalvoAdsHandler::HideAdaptiveBanner() {
    if (GoogleAdmob::Admob* admob = admobAds.Get(); admob && admob->AdmobAdaptiveBanner())
        admob->AdmobAdaptiveBanner()->HideAdmobBanner();
}

}  // namespace Halvo::AdPlugin::Manager
