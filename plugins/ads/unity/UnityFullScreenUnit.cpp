/*
 * Loads and shows one placement for the Unity units that derive from it, turning SDK listener
 * answers into the loaded flag and two virtual calls. Load must have stored an entry before
 * ShowPlacement has an id to show; the derived class decides what a close or a failure means.
 */
#include "plugins/ads/unity/UnityFullScreenUnit.h"

namespace Halvo::AdPlugin::Unity {

using namespace platform::unityads;

void UnityFullScreenUnit::Reflect(platform::ClassBuilder<UnityFullScreenUnit>&) {}

const std::string& UnityFullScreenUnit::PlacementId() const {
    // Static, since the method returns a reference that must outlive the call.
    static const std::string none;
    return advertisementData.Ids.empty() ? none : advertisementData.Ids.front();
}

void UnityFullScreenUnit::Load(const Models::AdvertisementData& data) {
    // Cleared before the id test, so an entry without ids leaves the unit unavailable.
    loaded = false;
    Models::AdvertisementData copy = data;  // data may be our own entry
    advertisementData = std::move(copy);
    if (PlacementId().empty()) return;
    platform::Handle<UnityFullScreenUnit> self = this;
    LoadListener listener;
    // Answers for a placement this unit no longer serves are stale.
    listener.OnUnityAdsAdLoaded = [self](const std::string& placementId) {
        UnityFullScreenUnit* unit = self.Get();
        // After a switch from placement A to B, for example, a late answer for A fails this
        // comparison and leaves the flag as it is.
        if (unit && placementId == unit->PlacementId()) unit->loaded = true;
    };
    listener.OnUnityAdsFailedToLoad = [self](const std::string& placementId, UnityAdsLoadError,
                                             const std::string&) {
        UnityFullScreenUnit* unit = self.Get();
        if (unit && placementId == unit->PlacementId()) unit->loaded = false;
    };
    Advertisement::Load(PlacementId(), std::move(listener));
}

void UnityFullScreenUnit::ShowPlacement() {
    platform::Handle<UnityFullScreenUnit> self = this;
    ShowListener listener;
    listener.OnUnityAdsShowComplete = [self](const std::string&,
                                             UnityAdsShowCompletionState state) {
        // A skipped ad also ends here, with watched false, so the derived class can tell it from a
        // full view.
        if (UnityFullScreenUnit* unit = self.Get())
            unit->OnShowComplete(state == UnityAdsShowCompletionState::Completed);
    };
    listener.OnUnityAdsShowFailure = [self](const std::string&, UnityAdsShowError,
                                            const std::string&) {
        if (UnityFullScreenUnit* unit = self.Get()) unit->OnShowFailure();
    };
    Advertisement::Show(PlacementId(), std::move(listener));
}

}  // namespace Halvo::AdPlugin::Unity
