#pragma once
// The Admob network's SDK, simulated (behaviour from the "ads.admob" settings, see
// platform/sdk/AdSimulators.h). Initialisation, full-screen ads of four kinds loaded by unit
// id, and banner views. Every completion and notification arrives on the main loop at a
// later frame, never inside the call that caused it.
//
// A full-screen ad: Load(...) yields the ad or an error; CanShowAd() is true until it is
// shown or destroyed; Show() opens it (OnAdFullScreenContentOpened, then after its time
// OnAdFullScreenContentClosed, rewarded kinds calling the reward handler just before a close
// that was watched to the end) or fails (OnAdFullScreenContentFailed). Destroy() releases
// it: it can no longer be shown, but an ad already on screen still reports its reward and
// close. A banner view is shown by the SDK as soon as it loads (also when it was hidden
// while loading); Hide/Show toggle it, Destroy removes it and drops its pending notifications.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/AdSimulators.h"

namespace platform::admob {

enum class TagForChildDirectedTreatment : int { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment =
        TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
    bool ready = true;
};

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdError {
    int code = 0;
    std::string message;
};
using LoadAdError = AdError;

struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode = "USD";
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

enum class ScreenOrientation : int { Portrait, LandscapeLeft, LandscapeRight };

// Position codes, as the configuration numbers them.
enum class AdPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

struct AdSize {
    int width = 0;
    int height = 0;
    bool adaptive = false;

    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    static AdSize IABBanner() { return {468, 60}; }
    static AdSize Leaderboard() { return {728, 90}; }
    // The anchored adaptive banner for a landscape screen of that width.
    static AdSize GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width);
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

class MobileAds {
public:
    static void SetRequestConfiguration(RequestConfiguration configuration);
    static const RequestConfiguration& GetRequestConfiguration();
    // Completion comes after "initSeconds"; a failed initialisation never completes.
    static void Initialize(std::function<void(InitializationStatus)> onComplete);
    static bool IsInitialized();
    // Forgets initialisation and configuration (the installer calls it).
    static void ResetSimulator();
    // Every load request so far: unit ids in order, for checks from outside.
    static const std::vector<std::string>& LoadedUnitIds();
    static const std::vector<AdRequest>& LoadRequests();
};

// Base of the four full-screen kinds.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd() = default;

    std::function<void()> OnAdClicked;
    std::function<void(AdValue)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void(AdError)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdFullScreenContentClosed;

    bool CanShowAd() const { return !shown_ && !destroyed_; }
    void Destroy() { destroyed_ = true; }
    bool IsDestroyed() const { return destroyed_; }
    const std::string& UnitId() const { return unitId_; }
    AdKind Kind() const { return kind_; }

protected:
    FullScreenAd(AdKind kind, std::string unitId) : kind_(kind), unitId_(std::move(unitId)) {}
    void ShowAd(std::function<void(Reward)> onReward);

private:
    AdKind kind_;
    std::string unitId_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class AppOpenAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, ScreenOrientation orientation,
                     const AdRequest& request, LoadCallback done);
    void Show() { ShowAd({}); }
    explicit AppOpenAd(std::string unitId) : FullScreenAd(AdKind::AppOpen, std::move(unitId)) {}
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    void Show() { ShowAd({}); }
    explicit InterstitialAd(std::string unitId)
        : FullScreenAd(AdKind::Interstitial, std::move(unitId)) {}
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    void Show(std::function<void(Reward)> onUserEarnedReward) {
        ShowAd(std::move(onUserEarnedReward));
    }
    explicit RewardedAd(std::string unitId) : FullScreenAd(AdKind::Rewarded, std::move(unitId)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    void Show(std::function<void(Reward)> onUserEarnedReward) {
        ShowAd(std::move(onUserEarnedReward));
    }
    explicit RewardedInterstitialAd(std::string unitId)
        : FullScreenAd(AdKind::RewardedInterstitial, std::move(unitId)) {}
};

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();

    std::function<void()> OnBannerAdLoaded;
    std::function<void(LoadAdError)> OnBannerAdLoadFailed;
    std::function<void()> OnAdClicked;
    std::function<void(AdValue)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;

    void LoadAd(const AdRequest& request);
    void Hide();
    void Show();
    void Destroy();

    const std::string& UnitId() const { return unitId_; }
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }
    bool IsDestroyed() const { return destroyed_; }
    // The banner's entry in AdSimulators::Banners(), or null once destroyed.
    const BannerState* State() const;

private:
    BannerView(std::string unitId, AdSize size, AdPosition position);

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    uint64_t bannerId_ = 0;
    bool hidden_ = false;
    bool destroyed_ = false;
};

}  // namespace platform::admob
