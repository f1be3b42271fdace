#pragma once
// The main menu: the app-open ad once per launch, the daily reward, play, rate us, more
// games, privacy, the settings panel (volumes, sensitivity, quality, control scheme, each
// stored at once) and the exit confirmation.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/DailyReward.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

class MenuHandler : public platform::Component {
    TB_CLASS(MenuHandler, platform::Component)

    static platform::Handle<MenuHandler> Instance;

    platform::Handle<platform::SceneObject> MainPanel;
    platform::Handle<platform::SceneObject> ExitPanel;
    platform::Handle<platform::SceneObject> SettingPanel;
    platform::Handle<platform::kits::DailyReward> DailyReward;
    platform::Handle<platform::Slider> MusicSlider;
    platform::Handle<platform::Slider> SoundSlider;
    platform::Handle<platform::Slider> SensitivitySlider;
    std::shared_ptr<platform::Sprite> QualityOn;
    std::shared_ptr<platform::Sprite> QualityOff;
    std::vector<platform::Handle<platform::Image>> QualityBtns;
    std::shared_ptr<platform::Sprite> ControlOn;
    std::shared_ptr<platform::Sprite> ControlOff;
    std::vector<platform::Handle<platform::Image>> ControlBtns;
    std::string MoreGamesLink;
    std::string StoreHost = "https://play.google.com";  // the store the rate-us page is on

    void Awake() override;
    // Time, the app-open ad then the top banner, the loading screen off, the coin box, the
    // menu music, the main panel, and the daily-reward check 1.5 s later.
    void Start() override;
    void OnDestroy() override;

    void Play();
    void RateUsClick();
    void MoreGamesClick();
    void PrivacyClick();
    void SettingClick();
    void ChangeMusic();
    void ChangeSound();
    void ChangeSensitivity();
    void ChangeQuality(int quality);
    void ChangeControl(int control);
    void SetQuality();
    void SetControl();
    void SettingBack();
    void ExitBtnClick();
    void ExitYesBtnClick();
    void ExitNoBtnClick();
    void BackToMainMenu();
    // Opens the daily-reward panel when a prize is due; the coin cue plays either way.
    void CheckReward();

    // The store page the rate-us button opens: this package's details page on StoreHost.
    std::string StorePage() const;

private:
    void RewardClaimed(int day);
};
