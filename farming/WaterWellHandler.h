#pragma once
// The water well: while the HUD's well button is held, a tick every 0.5 s of game time adds
// 5 % to the well's HUD fill and cranks the well at double speed; released, the crank stands
// and the fill holds. The fill itself is the progress: on the tick after it reads full, the
// completion events run.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

namespace platform {
class Animator;
namespace kits {
class HoldButton;
}
}  // namespace platform

class WaterWellHandler : public platform::Component {
    TB_CLASS(WaterWellHandler, platform::Component)

    static platform::Handle<WaterWellHandler> Instance;

    std::vector<GameplayEvent> OnComplete;                 // run when the well is full
    platform::Handle<platform::Animator> wellAnim;         // the crank, from StartDrawingWell
    platform::RoutineHandle routine;                       // the running DrawWell
    platform::Handle<platform::kits::HoldButton> milkBtn;  // the well button's hold button

    void Awake() override;

    // Empties the fill and (re)starts the ticks; a routine already running is stopped first.
    void StartDrawingWell(platform::Animator* wellAnim);

private:
    platform::Routine DrawWell();
    void ShowLabel();
};
