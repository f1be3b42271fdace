/*
 * Simulates an ad network in process: draws against the settings decide fills and outcomes, and
 * AdSimulators::Post delivers the results. One static state holds the configuration, the
 * initialisation flag and the request logs. The four full-screen kinds share one load template and
 * one ShowAd, which spends the ad, draws an outcome and hands the screen to AdSimulators::Open.
 * Banner views instead own an entry in the AdSimulators banner list, looked up by id when its
 * state changes. Loading does not require initialisation to have completed.
 */
#include "platform/sdk/admob/AdmobSdk.h"

#include <algorithm>

namespace platform::admob {

namespace {

struct AdmobState {
    RequestConfiguration configuration;
    bool initialized = false;
    uint64_t generation = 0;  // bumped by a reset, so completions of an older install drop
    std::vector<std::string> loadedUnitIds;
    std::vector<AdRequest> loadRequests;
};

AdmobState& Sim() {
    static AdmobState state;
    return state;
}

const AdKindBehaviour& Behaviour(AdKind kind) {
    return AdSimulators::Settings().admob.Kind(kind);
}

template <class F, class... A>
void Fire(const F& handler, A&&... args) {
    // An unset handler is skipped, since calling an empty std::function throws
    // std::bad_function_call.
    if (handler) handler(std::forward<A>(args)...);
}

constexpr int kErrorInvalidRequest = 1;
constexpr int kErrorNoFill = 3;
constexpr int kErrorShow = 4;

// Shared load path of the full-screen kinds. T must be constructible from a unit id. The callback
// gets either an ad and no error, or a null ad and an error.
template <class T>
void LoadFullScreen(AdKind kind, const std::string& unitId, const AdRequest& request,
                    std::function<void(std::shared_ptr<T>, std::optional<AdError>)> done) {
    AdmobState& state = Sim();
    // Logged before validation, so requests with an empty id count too. The two lists grow
    // together and stay index-aligned.
    state.loadedUnitIds.push_back(unitId);
    state.loadRequests.push_back(request);
    if (unitId.empty()) {
        AdSimulators::Post(0, [done] {
            Fire(done, nullptr,
                 AdError{kErrorInvalidRequest, "Invalid request: empty ad unit id."});
        });
        return;
    }
    const AdKindBehaviour& b = Behaviour(kind);
    // The result is drawn at request time and only reported later: with a fillRate of 0.8, a draw
    // of 0.79 fills and 0.8 does not.
    const bool filled = AdSimulators::Draw(AdNetworkId::Admob) < b.fillRate;
    AdSimulators::Post(b.loadSeconds, [done, unitId, filled] {
        if (filled)
            Fire(done, std::make_shared<T>(unitId), std::nullopt);
        else
            Fire(done, nullptr, AdError{kErrorNoFill, "No fill."});
    });
}

}  // namespace

AdSize AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    // Landscape anchored banners are short: a fifteenth of the width, kept within 50..90.
    return {width, std::clamp(width / 15, 50, 90), true};
}

void MobileAds::SetRequestConfiguration(RequestConfiguration configuration) {
    Sim().configuration = std::move(configuration);
}

const RequestConfiguration& MobileAds::GetRequestConfiguration() {
    return Sim().configuration;
}

void MobileAds::Initialize(std::function<void(InitializationStatus)> onComplete) {
    const AdNetworkBehaviour& b = AdSimulators::Settings().admob;
    if (AdSimulators::Draw(AdNetworkId::Admob) < b.initFailRate) return;  // never completes
    const uint64_t generation = Sim().generation;
    AdSimulators::Post(b.initSeconds, [onComplete = std::move(onComplete), generation] {
        // A reset since the call has changed the generation, so this completion must neither mark
        // the new state initialised nor call the old handler.
        if (Sim().generation != generation) return;
        Sim().initialized = true;
        Fire(onComplete, InitializationStatus{true});
    });
}

bool MobileAds::IsInitialized() {
    return Sim().initialized;
}

void MobileAds::ResetSimulator() {
    // Read before the state is replaced; starting again from 0 would let completions posted before
    // the reset match the new state.
    const uint64_t generation = Sim().generation + 1;
    Sim() = AdmobState{};
    Sim().generation = generation;
}

const std::vector<std::string>& MobileAds::LoadedUnitIds() {
    return Sim().loadedUnitIds;
}

const std::vector<AdRequest>& MobileAds::LoadRequests() {
    return Sim().loadRequests;
}

// Spends the ad and reports through its handlers, which are read when they fire, so one assigned
// after this call but before delivery is still used.
void FullScreenAd::ShowAd(std::function<void(Reward)> onReward) {
    // The ad must already be owned by a shared_ptr, or this throws std::bad_weak_ptr. The captured
    // copy keeps the ad alive until its last notification, even if the caller lets go of it.
    std::shared_ptr<FullScreenAd> self = shared_from_this();
    if (!CanShowAd()) {
        AdSimulators::Post(0, [self] {
            Fire(self->OnAdFullScreenContentFailed,
                 AdError{kErrorShow, "The ad was already shown or released."});
        });
        return;
    }
    // Set before the outcome is known: a failed show uses the ad up as well, and another attempt
    // needs a new load.
    shown_ = true;
    const AdKindBehaviour& b = Behaviour(kind_);
    const AdShowOutcome outcome = AdSimulators::DrawOutcome(AdNetworkId::Admob, b);
    if (outcome == AdShowOutcome::Fail) {
        AdSimulators::Post(0, [self] {
            Fire(self->OnAdFullScreenContentFailed, AdError{kErrorShow, "The ad failed to show."});
        });
        return;
    }
    // Copied out so that the deferred call does not depend on the settings reference still being
    // valid.
    const double showSeconds = b.showSeconds;
    AdSimulators::Post(0, [self, outcome, showSeconds, onReward = std::move(onReward)] {
        const double now = AdSimulators::Now();
        ShowingAdState screen{AdNetworkId::Admob, self->kind_, self->unitId_, now,
                              now + showSeconds};
        // Opening can be refused, so the opened and impression notifications wait for the result.
        // The close callback holds the ad for as long as the simulator keeps it.
        const bool opened =
            AdSimulators::Open(std::move(screen), outcome, [self, onReward](AdShowOutcome how) {
                // A skipped ad gets no reward but still reports its close. The reward is a default
                // Reward: type "coins", amount 1.
                if (how == AdShowOutcome::Complete && onReward) onReward(Reward{});
                Fire(self->OnAdFullScreenContentClosed);
            });
        if (!opened) {
            Fire(self->OnAdFullScreenContentFailed,
                 AdError{kErrorShow, "Another full-screen ad is showing."});
            return;
        }
        Fire(self->OnAdFullScreenContentOpened);
        Fire(self->OnAdImpressionRecorded);
    });
}

void AppOpenAd::Load(const std::string& unitId, ScreenOrientation, const AdRequest& request,
                     LoadCallback done) {
    LoadFullScreen<AppOpenAd>(AdKind::AppOpen, unitId, request, std::move(done));
}

void InterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<InterstitialAd>(AdKind::Interstitial, unitId, request, std::move(done));
}

void RewardedAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<RewardedAd>(AdKind::Rewarded, unitId, request, std::move(done));
}

void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest& request,
                                  LoadCallback done) {
    LoadFullScreen<RewardedInterstitialAd>(AdKind::RewardedInterstitial, unitId, request,
                                           std::move(done));
}

// --- Banners -------------------------------------------------------------------------------

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize size,
                                               AdPosition position) {
    return std::shared_ptr<BannerView>(new BannerView(std::move(unitId), size, position));
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {
    BannerState state;
    state.network = AdNetworkId::Admob;
    state.unitId = unitId_;
    state.width = size.width;
    state.height = size.height;
    state.positionCode = static_cast<int>(position);
    bannerId_ = AdSimulators::AddBanner(std::move(state));
}

BannerView::~BannerView() {
    if (!destroyed_) AdSimulators::RemoveBanner(bannerId_);
}

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    Sim().loadedUnitIds.push_back(unitId_);
    Sim().loadRequests.push_back(request);
    const AdKindBehaviour& b = Behaviour(AdKind::Banner);
    // An empty unit id short-circuits the draw, so it consumes none, and is reported as no fill
    // without the load delay.
    const bool filled = !unitId_.empty() && AdSimulators::Draw(AdNetworkId::Admob) < b.fillRate;
    // Weak, unlike in ShowAd: a pending load must not keep a dropped view alive, because its
    // destructor is what removes the banner entry.
    std::weak_ptr<BannerView> weak = shared_from_this();
    AdSimulators::Post(unitId_.empty() ? 0 : b.loadSeconds, [weak, filled] {
        std::shared_ptr<BannerView> self = weak.lock();
        if (!self || self->destroyed_) return;
        if (!filled) {
            Fire(self->OnBannerAdLoadFailed, AdError{kErrorNoFill, "No fill."});
            return;
        }
        // A finished load puts the view on screen, even one hidden while it was loading.
        self->hidden_ = false;
        if (BannerState* s = AdSimulators::FindBanner(self->bannerId_)) {
            s->loaded = true;
            s->visible = true;
        }
        Fire(self->OnBannerAdLoaded);
        Fire(self->OnAdImpressionRecorded);
    });
}

void BannerView::Hide() {
    hidden_ = true;
    if (BannerState* s = AdSimulators::FindBanner(bannerId_)) s->visible = false;
}

void BannerView::Show() {
    hidden_ = false;
    // Showing before a load has finished leaves the entry invisible; the load makes it visible
    // itself.
    if (BannerState* s = AdSimulators::FindBanner(bannerId_)) s->visible = s->loaded;
}

void BannerView::Destroy() {
    if (destroyed_) return;
    // The flag keeps the destructor from removing the same entry a second time and makes pending
    // loads return early.
    destroyed_ = true;
    AdSimulators::RemoveBanner(bannerId_);
}

const BannerState* BannerView::State() const {
    return destroyed_ ? nullptr : AdSimulators::FindBanner(bannerId_);
}

}  // namespace platform::admob
