#pragma once
// The character screen: browse the farmers (wrapping around), see their ability bars, open a
// closed one with coins or rewarded ads, dress the shared material, confirm.

#include <memory>
#include <vector>

#include "frontend/Character.h"
#include "frontend/Skin.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/Tweener.h"
#include "platform/kits/TrackPad.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class CharacterSelectHandler : public platform::Component {
    TB_CLASS(CharacterSelectHandler, platform::Component)

    static platform::Handle<CharacterSelectHandler> Instance;

    platform::Handle<platform::Transform> CharactersParent;  // turned by swiping
    std::vector<Character> Characters;
    std::shared_ptr<platform::Material> CharacterMaterial;
    std::vector<Skin> CharacterSkins;  // by cloth slider value
    platform::Handle<platform::kits::TrackPad> trackPad;
    platform::Handle<platform::Image> SpeedBar;
    platform::Handle<platform::Image> StrengthBar;
    platform::Handle<platform::Image> AgilityBar;
    platform::Handle<platform::Image> HealthBar;
    platform::Handle<platform::SceneObject> PrevBtn;
    platform::Handle<platform::SceneObject> NextBtn;
    platform::Handle<platform::SceneObject> SelectBtn;
    platform::Handle<platform::SceneObject> BuyBtn;
    platform::Handle<platform::SceneObject> WatchVideoBtn;
    platform::Handle<platform::Slider> ClothSlider;
    platform::Handle<platform::Slider> SkinToneSlider;
    platform::Handle<platform::Text> PriceText;
    platform::Handle<platform::Text> WatchVideoText;
    platform::Handle<platform::Text> NameText;  // the browsed farmer's name, in upper case

    void Awake() override;
    void Start() override;
    void Update() override;

    // Empties the four bars at once, then browses character 0.
    void CharacterSelection();
    // Shows character `index` and refreshes every control.
    void CharacterSelect(int index);
    void NextBtnClick();
    void PrevBtnClick();
    // Apply the cloth slider's pattern / the tone slider's tone to the shared material.
    void SelectTexture();
    void SelectSkinTone();
    void BuyPlayer();
    // One rewarded ad toward opening the browsed character.
    void ShowAd();
    // Stores the character, reports it, asks for the placement's interstitial, moves on.
    void SelectBtnClick();
    void BackBtn();

    // Rewarded ads completed for the browsed character, kept in the preference store.
    int WatchedVideos() const;
    void WatchedVideos(int value);

    int CurrentPlayer() const { return currentPlayer; }
    int CurrentSkin() const { return currentSkin; }
    int CurrentSkinTone() const { return currentSkinTone; }

private:
    void ApplyTexture();
    void FillBars(const Character& character);

    platform::TweenId barTweens[4];
    int currentPlayer = 0;
    int currentSkin = 0;
    int currentSkinTone = 0;
};
