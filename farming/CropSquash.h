#pragma once
// A crop plot the tractor can drive over: while a vehicle's solid body stands on it and its
// tool is not working it, the crop is pressed down to `pressedHeight` of its height, and it
// rises back over `recoverSeconds` of game time once the wheels have left or the tool came.
// Only the height changes: the plot keeps its place.

#include <string>

#include "platform/core/Component.h"

class CropSquash : public platform::Component {
    TB_CLASS(CropSquash, platform::Component)

    std::string VehicleTag = "Vehicle";  // the tag on the body that presses the crop
    float pressedHeight = 0.3f;          // fraction of the crop's height under the wheels
    float recoverSeconds = 2.0f;         // game time to stand up again

    void Start() override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerEnter(platform::Collider& other) override;
    void Update() override;
    // A crop taken away (reaped) comes back standing.
    void OnDisable() override;

    // 0 standing, 1 fully pressed.
    float Pressed() const { return pressed; }

private:
    void Press(platform::Collider& other);
    void ShowPressed(float amount);

    float restHeight = 1;       // the plot's own height scale
    double bodyTouchAt = -1e9;  // game time the vehicle's body last stood on the plot
    double toolTouchAt = -1e9;  // game time its tool last worked over it
    double pressedAt = -1e9;    // game time of the last touch that pressed the crop
    float pressed = 0;
};
