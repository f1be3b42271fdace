#pragma once
// The Unity network's SDK, simulated (behaviour from the "ads.unity" settings, see
// platform/sdk/AdSimulators.h). Initialisation with a game id, full-screen placements loaded
// and shown by placement id, and one banner. Listeners are sets of callbacks; every one of
// them is called on the main loop at a later frame, never inside the call that caused it.
//
// Initialisation fails for a game id that is not all digits, and as often as "initFailRate"
// says. A placement loads only after initialisation; a loaded placement can be shown once
// (show start, then after its time show complete, COMPLETED or SKIPPED) or fails to show;
// showing a placement that is not loaded fails with NotReady.

#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/AdSimulators.h"

namespace platform::unityads {

enum class UnityAdsInitializationError : int {
    Unknown,
    InternalError,
    InvalidArgument,
    AdBlockerDetected
};
enum class UnityAdsLoadError : int { Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class UnityAdsShowError : int {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    AlreadyShowing,
    Internal
};
enum class UnityAdsShowCompletionState : int { Skipped, Completed, Unknown };

// Position codes, as the configuration numbers them.
enum class BannerPosition : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomCenter = 4,
    BottomRight = 5,
    Center = 6,
};

struct InitializationListener {
    std::function<void()> OnInitializationComplete;
    std::function<void(UnityAdsInitializationError, const std::string& message)>
        OnInitializationFailed;
};

struct LoadListener {
    std::function<void(const std::string& placementId)> OnUnityAdsAdLoaded;
    std::function<void(const std::string& placementId, UnityAdsLoadError,
                       const std::string& message)>
        OnUnityAdsFailedToLoad;
};

struct ShowListener {
    std::function<void(const std::string& placementId, UnityAdsShowError,
                       const std::string& message)>
        OnUnityAdsShowFailure;
    std::function<void(const std::string& placementId)> OnUnityAdsShowStart;
    std::function<void(const std::string& placementId)> OnUnityAdsShowClick;
    std::function<void(const std::string& placementId, UnityAdsShowCompletionState)>
        OnUnityAdsShowComplete;
};

struct BannerLoadOptions {
    std::function<void()> loadCallback;
    std::function<void(const std::string& message)> errorCallback;
};

struct BannerOptions {
    std::function<void()> clickCallback;
    std::function<void()> showCallback;
    std::function<void()> hideCallback;
};

class Advertisement {
public:
    static void Initialize(const std::string& gameId, bool testMode,
                           InitializationListener listener);
    static bool isInitialized();
    static const std::string& GameId();
    static bool TestMode();
    static void Load(const std::string& placementId, LoadListener listener);
    static void Show(const std::string& placementId, ShowListener listener);
    // Whether the placement holds a loaded ad.
    static bool IsLoaded(const std::string& placementId);
    // Forgets initialisation, placements and the banner (the installer calls it).
    static void ResetSimulator();
    // Every placement load and show asked for so far, in order, for checks from outside.
    static const std::vector<std::string>& LoadedPlacements();
    static const std::vector<std::string>& ShownPlacements();
    static int InitializeCalls();

    class Banner {
    public:
        static void SetPosition(BannerPosition position);
        static void Load(const std::string& placementId, const BannerLoadOptions& options);
        static void Show(const std::string& placementId, const BannerOptions& options);
        // Hides the banner; with destroy the loaded banner is dropped as well.
        static void Hide(bool destroy = false);
        static bool isLoaded();
        // The banner's entry in AdSimulators::Banners(), or null when there is none.
        static const BannerState* State();
        static constexpr int kWidth = 320;
        static constexpr int kHeight = 50;
    };
};

}  // namespace platform::unityads
