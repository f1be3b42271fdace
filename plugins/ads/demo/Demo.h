#pragma once
// The ad plugin's demo scene: one button per operation of the ads manager and the analytics
// component, outcomes shown in a message panel that closes itself after 2 s of real time.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Text;
}

class Demo : public platform::Component {
    TB_CLASS(Demo, platform::Component)

    static platform::Handle<Demo> Instance;

    platform::Handle<platform::SceneObject> MessagePanel;
    platform::Handle<platform::Text> PanelText;

    void Awake() override;
    void Start() override;

    void SingleEvent();
    void ParameterizedEvent();
    void ShowAppOpen();
    void ShowAdaptiveBanner();
    void HideAdaptiveBanner();
    void ShowInterstitial();
    void ShowGameplayAd();
    void ShowRewardedAd();
    void ShowRewardedInterstitial();

    // Shows the text; each message closes the panel 2 s after it appeared.
    void ShowPanel(std::string text);

    static constexpr const char* kNotShown = "Ad Not Shown";
    static constexpr const char* kCoinsAdded = "100 Coins Added";

private:
    platform::Routine ShowPanelTimed();
};
