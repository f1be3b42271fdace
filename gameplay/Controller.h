#pragma once
// One way of moving that a level offers (walking, a vehicle, the horse). Making it current
// goes through GameManager::ChangeController, which runs its OnEnable events; the operations
// here show, hide and place the bodies for those events.

#include <vector>

#include "gameplay/ControllerType.h"
#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

namespace platform {
class Transform;
}

class Controller : public platform::Component {
    TB_CLASS(Controller, platform::Component)

    Halvo::Tillbrook::Core::ControllerType ControllerType{};
    bool CustomVehicle = false;  // drives a vehicle of its own instead of the shared one
    platform::Handle<platform::SceneObject> CustomVehicleModel;
    std::vector<GameplayEvent> OnEnable;  // run when the controller becomes current

    // Shows or hides the walking farmer.
    void TogglePlayer(bool toggle);
    // Shows or hides the shared vehicle.
    void ToggleVehicle(bool Toggle);
    // Places this controller's body at POS; the horse is placed by the scene.
    void SetControllerPosition(platform::Transform* POS);
};
