// Wires the ad facade's hooks to the top bar and the persisted settings, before main runs.

#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "plugins/ads/AdHost.h"

namespace {

// Switches one of the top bar's banner backdrops, when the top bar is there.
void SetBackdrop(AdHost::Backdrop which, bool active) {
    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    if (!topBar) return;
    const auto& backdrop =
        which == AdHost::Backdrop::TopBanner ? topBar->TopBannerBG : topBar->AdaptiveBG;
    if (platform::SceneObject* object = backdrop.Get()) object->SetActive(active);
}

void ShowMessage(const std::string& message) {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ShowMessage(message);
}

struct AdHostBinding {
    AdHostBinding() {
        AdHost::Register({
            .SetBackdrop = SetBackdrop,
            .ShowMessage = ShowMessage,
            .AppOpenShown = [] { return StaticVariables::AppOpenShown(); },
            .SetAppOpenShown = [](bool shown) { StaticVariables::AppOpenShown(shown); },
        });
    }
};

const AdHostBinding binding;

}  // namespace
