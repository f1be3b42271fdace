/*
 * Keeps three things in step: the vehicle kit's steering scheme, the stored choice and the
 * picker's highlight. ChangeControl writes the first two and then calls SetControl, which redraws
 * from the stored value. OnEnable does the same redraw, so the picker is right whenever it
 * appears.
 */
#include "gameplay/ControlHandler.h"

#include "core/StaticVariables.h"
#include "platform/core/SingleInstance.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

platform::Handle<ControlHandler> ControlHandler::Instance;

void ControlHandler::Reflect(platform::ClassBuilder<ControlHandler>& b) {
    b.Field<&ControlHandler::ControlOn>("ControlOn")
        .Field<&ControlHandler::ControlOff>("ControlOff")
        .Field<&ControlHandler::ControlBtns>("ControlBtns")
        .Method<&ControlHandler::ChangeControl>("ChangeControl")
        .Method<&ControlHandler::SetControl>("SetControl");
}
TB_REGISTER_CLASS(ControlHandler)

void ControlHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void ControlHandler::OnEnable() {
    SetControl();
}

void ControlHandler::ChangeControl(int control) {
    platform::kits::VehicleSettings::MobileController(control);
    StaticVariables::Control(control);
    // Must come after the store, because SetControl reads the choice back from StaticVariables.
    SetControl();
}

void ControlHandler::SetControl() {
    const int chosen = StaticVariables::Control();
    // With 1 stored, button 1 gets ControlOn and the others ControlOff; a value matching no index,
    // such as -1, leaves none highlighted.
    for (size_t i = 0; i < ControlBtns.size(); ++i)
        if (platform::Image* button = ControlBtns[i].Get())
            button->SetSprite(static_cast<int>(i) == chosen ? ControlOn : ControlOff);
}
