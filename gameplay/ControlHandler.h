#pragma once
// The in-game steering picker: one button per steering scheme of the vehicle kit, the
// chosen one highlighted.

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

class ControlHandler : public platform::Component {
    TB_CLASS(ControlHandler, platform::Component)

    static platform::Handle<ControlHandler> Instance;

    std::shared_ptr<platform::Sprite> ControlOn;
    std::shared_ptr<platform::Sprite> ControlOff;
    std::vector<platform::Handle<platform::Image>> ControlBtns;  // in the kit's scheme order

    void Awake() override;
    void OnEnable() override;

    // Sets the kit's steering scheme, stores it, and shows it.
    void ChangeControl(int control);
    // Highlights the button of the stored scheme.
    void SetControl();
};
