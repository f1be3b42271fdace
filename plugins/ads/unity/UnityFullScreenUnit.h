#pragma once
// What the Unity network's interstitial and rewarded units share: the unit entry, the
// loaded flag and the load of the entry's first id (the only one this network uses).

#include "platform/core/Component.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "plugins/ads/models/AdvertisementData.h"

namespace Halvo::AdPlugin::Unity {

class UnityFullScreenUnit : public platform::Component {
    TB_CLASS(UnityFullScreenUnit, platform::Component)

    bool IsAvailable() const { return loaded; }
    // Clears the loaded flag and asks the SDK for the entry's first id.
    void Load(const Models::AdvertisementData& data);
    // The entry's first id; empty when it has none.
    const std::string& PlacementId() const;

protected:
    // Asks the SDK to show the placement with this unit as show listener.
    void ShowPlacement();
    // The ad has closed; watched tells whether it ran to its end.
    virtual void OnShowComplete(bool watched) = 0;
    virtual void OnShowFailure() = 0;

    Models::AdvertisementData advertisementData;
    bool loaded = false;
};

}  // namespace Halvo::AdPlugin::Unity
