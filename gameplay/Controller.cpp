/*
 * Shows, hides and places the bodies a player can move with. The toggles reach the shared farmer
 * and vehicle through GameManager. Placement depends on the controller's type: it moves this
 * controller's own vehicle model or hands the transform on to GameManager. Handles are checked
 * before use, so a call whose target is absent does nothing.
 */
#include "gameplay/Controller.h"

#include "gameplay/GameManager.h"
#include "platform/core/Transform.h"

using Halvo::Tillbrook::Core::ControllerType;

void Controller::Reflect(platform::ClassBuilder<Controller>& b) {
    b.Field<&Controller::ControllerType>("ControllerType")
        .Field<&Controller::CustomVehicle>("CustomVehicle")
        .Field<&Controller::CustomVehicleModel>("CustomVehicleModel")
        .Field<&Controller::OnEnable>("OnEnable")
        .Method<&Controller::TogglePlayer>("TogglePlayer")
        .Method<&Controller::ToggleVehicle>("ToggleVehicle")
        .Method<&Controller::SetControllerPosition>("SetControllerPosition");
}
TB_REGISTER_CLASS(Controller)

void Controller::TogglePlayer(bool toggle) {
    if (GameManager* manager = GameManager::Instance.Get())
        if (platform::SceneObject* player = manager->MainPlayer.Get()) player->SetActive(toggle);
}

void Controller::ToggleVehicle(bool Toggle) {
    if (GameManager* manager = GameManager::Instance.Get())
        if (platform::SceneObject* vehicle = manager->Vehicle.Get()) vehicle->SetActive(Toggle);
}

void Controller::SetControllerPosition(platform::Transform* POS) {
    if (!POS) return;
    GameManager* manager = GameManager::Instance.Get();
    switch (ControllerType) {
        case ControllerType::Car:
            // A custom vehicle is placed even without a GameManager, and the manager's
            // LastVehiclePOS keeps its value, as SetVehiclePosition is not called.
            if (CustomVehicle) {
                platform::SceneObject* vehicle = CustomVehicleModel.Get();
                if (!vehicle) return;
                // Inactive during the jump to the new pose; switching it on afterwards also shows
                // a vehicle that was hidden before the call.
                vehicle->SetActive(false);
                vehicle->GetTransform().SetPositionAndRotation(POS->Position(), POS->Rotation());
                vehicle->SetActive(true);
            } else if (manager) {
                manager->SetVehiclePosition(POS);
            }
            break;
        case ControllerType::ThirdPerson:
            if (manager) manager->SetPlayerPosition(POS);
            break;
        case ControllerType::Horse:
            break;  // the horse is placed by the scene
    }
}
