#pragma once
// What the two Admob network banners share: one banner view at a time, its size chosen at
// the first load and kept, the id rotation, and an immediate reload with the next id when a
// load fails (no delay, no limit). The SDK shows a view as soon as it has loaded, also one
// hidden meanwhile; such a view is hidden again at once, so a hidden banner stays hidden.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/sdk/admob/AdmobSdk.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobBannerBase : public platform::Component {
    TB_CLASS(AdmobBannerBase, platform::Component)

    // A banner has loaded and has not been hidden since.
    bool IsBannerShowing() const { return isShowing; }
    void HideAdmobBanner();

    int CurrentIndex() const { return currentIndex; }
    const platform::admob::BannerView* View() const { return bannerView.get(); }
    std::optional<platform::admob::AdSize> Size() const { return adSize; }

protected:
    // Wants the banner on screen and loads a view for it.
    void ShowView(const std::vector<std::string>& ids, int position);
    // Releases the current view and loads a new one for the next id.
    void LoadView(const std::vector<std::string>& ids, int position);
    // The size of this component's banners, asked once.
    virtual platform::admob::AdSize ChooseSize() const = 0;
    // Loads again with the stored settings.
    virtual void Reload() = 0;

private:
    std::shared_ptr<platform::admob::BannerView> bannerView;
    bool isShowing = false;
    // Asked for and not hidden since: a load that completes otherwise stays off screen.
    bool wanted = false;
    std::optional<platform::admob::AdSize> adSize;
    int currentIndex = -1;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob
