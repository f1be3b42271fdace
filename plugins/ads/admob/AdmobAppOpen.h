#pragma once
// The Admob network's app-open unit: one ad held, shown at most when asked, reloaded after
// it closes or fails to show.

#include <functional>
#include <memory>

#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/AdmobFullScreenUnit.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobAppOpen : public AdmobFullScreenUnit {
    TB_CLASS(AdmobAppOpen, AdmobFullScreenUnit)

    bool IsAdAvailable() const;
    void Load(std::vector<std::string> ids);
    // Shows the held ad (onClose runs when it closes); without one runs onClose at once.
    void ShowAdIfAvailable(std::function<void()> onClose);

private:
    void Subscribe(platform::admob::AppOpenAd& ad);

    std::shared_ptr<platform::admob::AppOpenAd> ad;
    std::function<void()> onClose;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob
