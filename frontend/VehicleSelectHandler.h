#pragma once
// The tractor screen: browse the tractors (stopping at both ends), see their figure bars, open
// a closed one with coins or rewarded ads, pick a paint variant, confirm through the loading
// overlay into the gameplay scene. Every tractor shares one model and one material.

#include <memory>
#include <vector>

#include "frontend/Vehicle.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tweener.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class VehicleSelectHandler : public platform::Component {
    TB_CLASS(VehicleSelectHandler, platform::Component)

    static platform::Handle<VehicleSelectHandler> Instance;

    std::shared_ptr<platform::Material> VehicleMaterial;
    std::vector<Vehicle> Tractors;
    platform::Handle<platform::MeshFilter>
        TractorModel;  // the stage's tractor, in the browsed shape
    platform::Handle<platform::Image> HorsePowerBar;
    platform::Handle<platform::Image> EngineBar;
    platform::Handle<platform::Image> SpeedBar;
    platform::Handle<platform::Image> SteeringBar;
    platform::Handle<platform::SceneObject> PrevBtn;
    platform::Handle<platform::SceneObject> NextBtn;
    platform::Handle<platform::Text> PriceText;
    platform::Handle<platform::SceneObject> BuyBtn;
    platform::Handle<platform::SceneObject> SelectBtn;
    platform::Handle<platform::SceneObject> WatchAdBtn;
    platform::Handle<platform::Slider> RimSlider;
    platform::Handle<platform::Text> WatchAdText;
    platform::Handle<platform::Text> NameText;  // the browsed tractor's name, in upper case

    void Awake() override;
    void Start() override;

    // Shows tractor `num` in the chosen paint and refreshes every control.
    void VehicleSelect(int num);
    void NextBtnClick();
    void PrevBtnClick();
    // Takes the paint variant from the rim slider.
    void SetRims();
    void BuyVehicle();
    // One rewarded ad toward opening the browsed tractor.
    void ShowAd();
    // Reports the tractor, asks for the placement's interstitial, heads for the gameplay scene.
    void SelectVehicle();
    void BackBtnClick();

    // Rewarded ads completed for the browsed tractor, kept in the preference store.
    int WatchedVideos() const;
    void WatchedVideos(int value);

    int CurrentVehicle() const { return currentVehicle; }
    int CurrentTone() const { return VehicleTone; }

private:
    void FillBars(const Vehicle& tractor);

    platform::TweenId barTweens[4];
    int currentVehicle = 0;
    int VehicleTone = 0;
};
