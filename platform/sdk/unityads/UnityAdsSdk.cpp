/*
 * Simulates an ad network addressed by placement id, with one static state for initialisation,
 * placements, call logs and a single banner. A full-screen placement must be loaded after
 * initialisation completes, and a show spends that load before its outcome is drawn. Results are
 * posted through AdSimulators; initialisation and load results carry the generation they started
 * under, so a reset discards them. The banner is loaded and shown in separate steps, and a ticket
 * lets a newer load replace one still pending.
 */
#include "platform/sdk/unityads/UnityAdsSdk.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platform::unityads {

namespace {

// Empty comes first, so the value-initialised entry that operator[] adds to the map starts as
// Empty.
enum class PlacementState { Empty, Loading, Loaded };

struct UnityState {
    bool initialized = false;
    std::string gameId;
    bool testMode = false;
    // Initialisation and load completions compare it with the value they captured. Overlapping
    // banner loads are told apart by bannerLoadTicket instead.
    uint64_t generation = 0;  // bumped by a reset and by each banner load/hide
    std::map<std::string, PlacementState, std::less<>> placements;
    // Logs of requested ids, including refused requests; they do not tell what is ready, which is
    // the job of the placements map.
    std::vector<std::string> loaded;
    std::vector<std::string> shown;
    int initializeCalls = 0;
    // The one banner.
    BannerPosition position = BannerPosition::BottomCenter;
    uint64_t bannerId = 0;  // 0: none registered
    std::string bannerPlacement;
    bool bannerLoaded = false;
    uint64_t bannerLoadTicket = 0;
};

UnityState& Sim() {
    static UnityState state;
    return state;
}

template <class F, class... A>
void Fire(const F& handler, A&&... args) {
    if (handler) handler(std::forward<A>(args)...);
}

// A kind named in the settings wins. Otherwise the id decides, ignoring case: "Main_Rewarded" is
// Rewarded, "Level_End" is Interstitial.
AdKind PlacementKind(std::string_view placementId) {
    const auto& named = AdSimulators::Settings().unityPlacements;
    if (auto it = named.find(placementId); it != named.end()) return it->second;
    std::string lower(placementId);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("rewarded") != std::string::npos ? AdKind::Rewarded : AdKind::Interstitial;
}

const AdKindBehaviour& Behaviour(AdKind kind) {
    return AdSimulators::Settings().unity.Kind(kind);
}

bool AllDigits(const std::string& s) {
    // The empty check is needed because all_of is true for an empty range.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Banner state in the shared list, created on first use.
BannerState& BannerEntry() {
    UnityState& sim = Sim();
    // Id 0 stands for no entry, and an id that is no longer found is treated the same way: a new
    // entry is registered and its id stored.
    if (BannerState* s = sim.bannerId ? AdSimulators::FindBanner(sim.bannerId) : nullptr) return *s;
    BannerState state;
    state.network = AdNetworkId::Unity;
    state.width = Advertisement::Banner::kWidth;
    state.height = Advertisement::Banner::kHeight;
    sim.bannerId = AdSimulators::AddBanner(std::move(state));
    return *AdSimulators::FindBanner(sim.bannerId);
}

}  // namespace

void Advertisement::Initialize(const std::string& gameId, bool testMode,
                               InitializationListener listener) {
    UnityState& sim = Sim();
    ++sim.initializeCalls;
    // Stored before the outcome is known, so GameId and TestMode reflect the latest call even if
    // it fails.
    sim.gameId = gameId;
    sim.testMode = testMode;
    const AdNetworkBehaviour& b = AdSimulators::Settings().unity;
    const uint64_t generation = sim.generation;
    if (!AllDigits(gameId)) {
        // A bad game id takes the same delay as a real attempt but makes no draw and leaves the
        // initialised flag unchanged.
        AdSimulators::Post(b.initSeconds, [listener = std::move(listener), generation] {
            if (Sim().generation != generation) return;
            Fire(listener.OnInitializationFailed, UnityAdsInitializationError::InvalidArgument,
                 std::string("Game id must be a non-empty string of digits"));
        });
        return;
    }
    const bool fails = AdSimulators::Draw(AdNetworkId::Unity) < b.initFailRate;
    AdSimulators::Post(b.initSeconds, [listener = std::move(listener), generation, fails] {
        if (Sim().generation != generation) return;
        if (fails) {
            Fire(listener.OnInitializationFailed, UnityAdsInitializationError::InternalError,
                 std::string("Initialization failed"));
            return;
        }
        Sim().initialized = true;
        Fire(listener.OnInitializationComplete);
    });
}

bool Advertisement::isInitialized() {
    return Sim().initialized;
}

const std::string& Advertisement::GameId() {
    return Sim().gameId;
}

bool Advertisement::TestMode() {
    return Sim().testMode;
}

void Advertisement::Load(const std::string& placementId, LoadListener listener) {
    UnityState& sim = Sim();
    sim.loaded.push_back(placementId);
    if (!sim.initialized || placementId.empty()) {
        // Captured now, so the reason reported is the one that held at the call, even if
        // initialisation completes before delivery. When both problems apply, the missing
        // initialisation is reported.
        const bool uninitialised = !sim.initialized;
        AdSimulators::Post(0, [listener = std::move(listener), placementId, uninitialised] {
            Fire(listener.OnUnityAdsFailedToLoad, placementId,
                 uninitialised ? UnityAdsLoadError::Initialize : UnityAdsLoadError::InvalidArgument,
                 std::string(uninitialised ? "Unity Ads is not initialized"
                                           : "Placement id is empty"));
        });
        return;
    }
    const AdKindBehaviour& b = Behaviour(PlacementKind(placementId));
    const bool filled = AdSimulators::Draw(AdNetworkId::Unity) < b.fillRate;
    PlacementState& state = sim.placements[placementId];
    // A placement that is already loaded stays showable while it is loaded again.
    if (state != PlacementState::Loaded) state = PlacementState::Loading;
    const uint64_t generation = sim.generation;
    AdSimulators::Post(
        b.loadSeconds, [listener = std::move(listener), placementId, filled, generation] {
            if (Sim().generation != generation) return;
            PlacementState& now = Sim().placements[placementId];
            if (filled) {
                now = PlacementState::Loaded;
                Fire(listener.OnUnityAdsAdLoaded, placementId);
            } else {
                // Only a Loading placement falls back to Empty. If two loads overlap and the first
                // fills, a no-fill on the second reports its error but leaves the placement
                // Loaded.
                if (now == PlacementState::Loading) now = PlacementState::Empty;
                Fire(listener.OnUnityAdsFailedToLoad, placementId, UnityAdsLoadError::NoFill,
                     std::string("No fill for placement ") + placementId);
            }
        });
}

bool Advertisement::IsLoaded(const std::string& placementId) {
    auto it = Sim().placements.find(placementId);
    return it != Sim().placements.end() && it->second == PlacementState::Loaded;
}

// Checks readiness, spends the load, then draws the outcome. Failures are posted too, so the
// listener is not called from inside this method.
void Advertisement::Show(const std::string& placementId, ShowListener listener) {
    UnityState& sim = Sim();
    sim.shown.push_back(placementId);
    // Captures by reference, which holds because it is called only within this method; the posted
    // lambda copies what it needs.
    auto fail = [&](UnityAdsShowError error, std::string message) {
        AdSimulators::Post(0, [listener, placementId, error, message = std::move(message)] {
            Fire(listener.OnUnityAdsShowFailure, placementId, error, message);
        });
    };
    if (!sim.initialized) return fail(UnityAdsShowError::NotInitialized, "Not initialized");
    if (!IsLoaded(placementId)) return fail(UnityAdsShowError::NotReady, "Placement not ready");
    // Spent before the outcome is drawn, so a player error or another ad on screen also uses up
    // the load, and a second Show in the same frame is refused as not ready.
    sim.placements[placementId] = PlacementState::Empty;  // one show per load
    const AdKind kind = PlacementKind(placementId);
    const AdKindBehaviour& b = Behaviour(kind);
    const AdShowOutcome outcome = AdSimulators::DrawOutcome(AdNetworkId::Unity, b);
    if (outcome == AdShowOutcome::Fail)
        return fail(UnityAdsShowError::VideoPlayerError, "Video player error");
    const double showSeconds = b.showSeconds;
    AdSimulators::Post(0, [listener, placementId, kind, outcome, showSeconds] {
        const double now = AdSimulators::Now();
        ShowingAdState screen{AdNetworkId::Unity, kind, placementId, now, now + showSeconds};
        // The ad starts only if the simulator accepts it. The completion callback then reports how
        // it ended: a full view is Completed, any other outcome Skipped.
        const bool opened = AdSimulators::Open(
            std::move(screen), outcome, [listener, placementId](AdShowOutcome how) {
                Fire(listener.OnUnityAdsShowComplete, placementId,
                     how == AdShowOutcome::Complete ? UnityAdsShowCompletionState::Completed
                                                    : UnityAdsShowCompletionState::Skipped);
            });
        if (!opened) {
            Fire(listener.OnUnityAdsShowFailure, placementId, UnityAdsShowError::AlreadyShowing,
                 std::string("Another ad is showing"));
            return;
        }
        Fire(listener.OnUnityAdsShowStart, placementId);
    });
}

void Advertisement::ResetSimulator() {
    // Carried over and raised by one, so results posted under the old number no longer match. The
    // rest of the state returns to its defaults.
    const uint64_t generation = Sim().generation + 1;
    Sim() = UnityState{};
    Sim().generation = generation;
}

const std::vector<std::string>& Advertisement::LoadedPlacements() {
    return Sim().loaded;
}

const std::vector<std::string>& Advertisement::ShownPlacements() {
    return Sim().shown;
}

int Advertisement::InitializeCalls() {
    return Sim().initializeCalls;
}

// --- Banner ----------------------------------------------------------------------------------

void Advertisement::Banner::SetPosition(BannerPosition position) {
    // Kept in the state as well as in the entry, because Load applies it again to whichever entry
    // is current.
    Sim().position = position;
    BannerEntry().positionCode = static_cast<int>(position);
}

// Starts a load that leaves the banner's visibility alone; Show has to be called once it is
// loaded. A banner loaded earlier stays usable while this one is pending.
void Advertisement::Banner::Load(const std::string& placementId, const BannerLoadOptions& options) {
    UnityState& sim = Sim();
    sim.loaded.push_back(placementId);
    BannerState& entry = BannerEntry();
    entry.positionCode = static_cast<int>(sim.position);
    // Each load takes a new ticket: if load 2 starts before load 1 finishes, load 1 returns
    // without calling either of its callbacks.
    const uint64_t ticket = ++sim.bannerLoadTicket;
    const uint64_t generation = sim.generation;
    const bool ready = sim.initialized && !placementId.empty();
    const AdKindBehaviour& b = Behaviour(AdKind::Banner);
    // Without initialisation or a placement id no draw is made, and the error is posted with no
    // delay.
    const bool filled = ready && AdSimulators::Draw(AdNetworkId::Unity) < b.fillRate;
    AdSimulators::Post(
        ready ? b.loadSeconds : 0, [options, placementId, ticket, generation, filled, ready] {
            UnityState& now = Sim();
            // Both are compared because a reset also restarts the tickets: ticket 1 from before it
            // could equal ticket 1 from after it.
            if (now.generation != generation || now.bannerLoadTicket != ticket) return;
            if (!filled) {
                Fire(options.errorCallback,
                     std::string(ready ? "No fill for banner " : "Banner cannot load: ") +
                         (ready ? placementId : std::string("not initialized")));
                return;
            }
            now.bannerLoaded = true;
            now.bannerPlacement = placementId;
            BannerState& e = BannerEntry();
            e.unitId = placementId;
            e.loaded = true;
            Fire(options.loadCallback);
        });
}

void Advertisement::Banner::Show(const std::string& placementId, const BannerOptions& options) {
    UnityState& sim = Sim();
    // Ignored, with no callback, unless this very placement is the one loaded; a Show issued while
    // the load is pending is not remembered.
    if (!sim.bannerLoaded || sim.bannerPlacement != placementId) return;
    BannerEntry().visible = true;
    // The entry is visible at once, while the callback waits for the posted call.
    AdSimulators::Post(0, [options] { Fire(options.showCallback); });
}

void Advertisement::Banner::Hide(bool destroy) {
    UnityState& sim = Sim();
    // Returns here because BannerEntry would otherwise register a banner just to hide it.
    if (sim.bannerId == 0) return;
    BannerState& entry = BannerEntry();
    entry.visible = false;
    // A plain hide keeps the banner loaded, so Show can bring it back; with destroy it needs a new
    // Load first. The entry itself stays registered.
    if (destroy) {
        sim.bannerLoaded = false;
        entry.loaded = false;
    }
}

bool Advertisement::Banner::isLoaded() {
    return Sim().bannerLoaded;
}

const BannerState* Advertisement::Banner::State() {
    // Looks the entry up directly rather than through BannerEntry, so that asking for the state
    // does not create one.
    return Sim().bannerId ? AdSimulators::FindBanner(Sim().bannerId) : nullptr;
}

}  // namespace platform::unityads
