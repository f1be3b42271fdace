#pragma once
// The overlay every scene shares: the coin counter, short-lived messages, the watch-ad offer,
// the countdown before a gameplay interstitial, the privacy panel and the connectivity
// monitor. Survives scene loads; reached through Instance.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "plugins/ads/models/AdEvent.h"

class TopBarHandler : public platform::Component {
    TB_CLASS(TopBarHandler, platform::Component)

    static platform::Handle<TopBarHandler> Instance;

    platform::Handle<platform::SceneObject> CoinBox;
    platform::Handle<platform::Text> CoinsText;
    platform::Handle<platform::SceneObject> MessagePanel;
    platform::Handle<platform::Text> MessageText;
    platform::Handle<platform::SceneObject> PrivacyPanel;
    std::string PrivacyLink;
    platform::Handle<platform::SceneObject> NoInternetPanel;
    std::string TestUrl;
    platform::Handle<platform::SceneObject> ShowingAdPanel;
    platform::Handle<platform::Text> CountDownText;
    platform::Handle<platform::SceneObject> BlackPanel;
    platform::Handle<platform::SceneObject> TapContinuePanel;
    platform::Handle<platform::SceneObject> TopBannerBG;
    platform::Handle<platform::SceneObject> AdaptiveBG;
    platform::Handle<platform::SceneObject> WatchAdPanel;
    platform::Handle<platform::Text> WatchAdDescription;

    void Awake() override;
    void Start() override;

    // Shows or hides the coin box and writes the stored total into it (also when hiding).
    void ToggleCoinBox(bool toggle);
    // Shows the message for 1.5 s of real time, then hides the panel and runs onClose.
    void ShowMessage(std::string message, std::function<void()> onClose = {});
    // Adds to the stored total at once and counts the label up over 1 s of game time.
    void AddCoins(int coins);
    // The free-coins offer: 100 coins for a rewarded ad.
    void ShowWatchAdPanel();
    // Freezes the game and asks whether to watch a rewarded ad for this offer.
    void ShowWatchAdPanel(std::string description, std::string successMessage,
                          std::function<void()> onAdSuccess);
    void WatchAdYes();
    // Closes the message and question panels; restores time and music.
    void ClosePanel();
    // Freezes the game, counts down in real time, then requests the interstitial.
    void ShowAdCountDown(int count, Halvo::AdPlugin::Models::AdEvent adEvent);
    void ContinueGame();
    void ShowPrivacyPanel();
    void OpenPrivacyLink();
    void AgreePolicy(bool userconsent);

private:
    platform::Routine CloseMessage(float time, std::function<void()> onClose);
    platform::Routine ShowAdCountDownTimed(int count);
    platform::Routine CheckInternetConnection();
    void CoinReward();

    float prevTimeScale = 0;
    bool noInternetShown = false;  // the monitor has shown the no-internet panel
    std::string successMessage;
    std::function<void()> onAdSuccess;
};
