/*
 * Draws water with a coroutine that polls the hold button. StartDrawingWell empties the HUD fill,
 * looks up the button and starts DrawWell, which on each tick checks for completion, then adds a
 * step, sets the crank speed and refreshes the label. No separate progress is kept, so anything
 * else that writes the fill image changes the progress.
 */
#include "farming/WaterWellHandler.h"

#include <cmath>
#include <string>

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/animation/Animator.h"
#include "platform/core/SingleInstance.h"
#include "platform/kits/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

platform::Handle<WaterWellHandler> WaterWellHandler::Instance;

void WaterWellHandler::Reflect(platform::ClassBuilder<WaterWellHandler>& b) {
    b.Field<&WaterWellHandler::OnComplete>("OnComplete")
        .Field<&WaterWellHandler::wellAnim>("wellAnim")
        .Method<&WaterWellHandler::StartDrawingWell>("StartDrawingWell");
}
TB_REGISTER_CLASS(WaterWellHandler)

namespace {

constexpr float kStep = 0.05f;
constexpr float kCrankSpeed = 2.0f;

platform::Image* WellFill() {
    UIHandler* hud = UIHandler::Instance.Get();
    return hud ? hud->WellFill.Get() : nullptr;
}

// Reads 0 without a fill image, so the well can't complete then.
float FillAmount() {
    platform::Image* fill = WellFill();
    return fill ? fill->FillAmount() : 0.0f;
}

}  // namespace

void WaterWellHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void WaterWellHandler::StartDrawingWell(platform::Animator* anim) {
    wellAnim = anim;
    if (platform::Image* fill = WellFill()) fill->FillAmount(0);
    UIHandler* hud = UIHandler::Instance.Get();
    platform::SceneObject* button = hud ? hud->WaterWellBtn.Get() : nullptr;
    // Looked up once per start; a null button reads as released in DrawWell.
    milkBtn = button ? button->GetComponent<platform::kits::HoldButton>() : nullptr;
    // Two routines running together would each add 5 % and fill the well twice as fast.
    if (!routine.IsEmpty()) StopRoutine(routine);
    routine = StartRoutine(DrawWell());
}

platform::Routine WaterWellHandler::DrawWell() {
    ShowLabel();
    co_await StaticVariables::waitZeroFiveSec;
    for (;;) {
        // Tested before the step is added, so a full bar is shown for one tick first: held
        // throughout, the twentieth step comes at about 10 s and the events at about 10.5 s. The
        // button need not be held for that last tick.
        if (FillAmount() >= 1.0f) {
            if (GameManager* manager = GameManager::Instance.Get())
                manager->InvokeEvents(OnComplete);
            // Leaves the handle empty, so a later start finds nothing to stop.
            routine = {};
            co_return;
        }
        const platform::kits::HoldButton* button = milkBtn.Get();
        const bool held = button && button->Pressing();
        if (held)
            if (platform::Image* fill = WellFill()) fill->FillAmount(fill->FillAmount() + kStep);
        // Speed 0 freezes the crank in its current pose, and it goes on from there when the button
        // is held again.
        if (platform::Animator* anim = wellAnim.Get()) anim->Speed(held ? kCrankSpeed : 0.0f);
        ShowLabel();
        co_await StaticVariables::waitZeroFiveSec;
    }
}

void WaterWellHandler::ShowLabel() {
    UIHandler* hud = UIHandler::Instance.Get();
    platform::Text* label = hud ? hud->WellText.Get() : nullptr;
    if (!label) return;
    // Rounded to the whole percent, halves away from zero.
    const long percent = std::lround(static_cast<double>(FillAmount() * 100.0f));
    label->SetText(std::to_string(percent) + "%");
}
