/*
 * Runs milking as a polled loop rather than from button events. StartMilking stores the cow,
 * clears the progress and schedules MilkCow, which reads the HUD button on each tick and either
 * advances or pauses. The cow and the progress are the state carried between ticks; the HUD, sound
 * player and animators are looked up again when needed, so a missing one drops its own effect.
 * SetProgress carries the result to the HUD, and reaching 1 cancels the schedule.
 */
#include "farming/MilkHandler.h"

#include <string>

#include "core/SoundHandler.h"
#include "farming/Cow.h"
#include "farming/PlayerAnimator.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/animation/Animator.h"
#include "platform/core/SingleInstance.h"
#include "platform/kits/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageTweens.h"
#include "platform/ui/Text.h"

using Halvo::Tillbrook::Core::Audio;

platform::Handle<MilkHandler> MilkHandler::Instance;

void MilkHandler::Reflect(platform::ClassBuilder<MilkHandler>& b) {
    // The string "MilkCow" must stay the same as the one given to InvokeRepeating and
    // CancelInvoke, which find the tick by name.
    b.Field<&MilkHandler::currentCow>("currentCow")
        .Field<&MilkHandler::progress>("progress")
        .Method<&MilkHandler::StartMilking>("StartMilking")
        .Method<&MilkHandler::MilkCow>("MilkCow");
}
TB_REGISTER_CLASS(MilkHandler)

namespace {

constexpr float kTickSeconds = 0.5f;
constexpr float kStep = 0.05f;

// A missing HUD, button or hold component counts as released, so milking pauses instead of
// failing.
bool MilkButtonHeld() {
    UIHandler* hud = UIHandler::Instance.Get();
    platform::SceneObject* button = hud ? hud->MilkBtn.Get() : nullptr;
    auto* hold = button ? button->GetComponent<platform::kits::HoldButton>() : nullptr;
    return hold && hold->Pressing();
}

platform::AudioSource* EffectSource() {
    SoundHandler* sound = SoundHandler::Instance.Get();
    return sound ? sound->ClipSource.Get() : nullptr;
}

// The whole percent, truncated: 0.05 summed in single precision stays just above each
// multiple of 5, so the label counts in fives.
std::string Percent(float fraction) {
    return std::to_string(static_cast<int>(fraction * 100.0f)) + "%";
}

// The farmer's milking act ("Anim" 3 of its animator) while the button is held.
constexpr int kMilkAct = 3;

void PoseFarmer(bool milking) {
    if (platform::Animator* animator = PlayerAnimator())
        animator->SetInteger("Anim", milking ? kMilkAct : 0);
}

void ShowMilking(Cow* cow, bool on) {
    PoseFarmer(on);
    if (!cow) return;
    if (platform::Animator* anim = cow->IKAnim.Get()) anim->SetBool("Milking", on);
    if (platform::SceneObject* stream = cow->MilkParticle.Get()) stream->SetActive(on);
}

}  // namespace

void MilkHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

// With a null cow the progress still runs, but there is no cow to animate and no completion events
// follow.
void MilkHandler::StartMilking(Cow* cow) {
    currentCow = cow;
    progress = 0;
    if (UIHandler* hud = UIHandler::Instance.Get()) {
        // Set directly, not tweened, so a new cow starts from an empty bar.
        if (platform::Image* fill = hud->MilkFill.Get()) fill->FillAmount(0);
        if (platform::Text* label = hud->MilkText.Get()) label->SetText(Percent(progress));
    }
    // One schedule at a time: a second start would otherwise tick twice as often.
    CancelInvoke("MilkCow");
    InvokeRepeating("MilkCow", 0.0f, kTickSeconds);
}

void MilkHandler::MilkCow() {
    Cow* cow = currentCow.Get();
    if (MilkButtonHeld()) {
        if (SoundHandler* sound = SoundHandler::Instance.Get()) {
            platform::AudioSource* effects = EffectSource();
            // Another cue on the effect source keeps playing; the milk loop waits for it.
            if (effects && !effects->IsPlaying()) sound->PlayAudio(Audio::Milk, true);
        }
        ShowMilking(cow, true);
        // Twenty held ticks make 1.0: with the button held throughout, the first at once and the
        // last 9.5 s later.
        progress += kStep;
        if (progress >= 1.0f) {
            if (platform::AudioSource* effects = EffectSource()) effects->Stop();
            // Clamped because the summed steps can end slightly above 1.
            progress = 1.0f;
            PoseFarmer(false);
            // Cancelled before the completion events run, so an event that calls StartMilking
            // keeps its new schedule.
            CancelInvoke();
            if (GameManager* manager = GameManager::Instance.Get(); manager && cow)
                manager->InvokeEvents(cow->OnComplete);
        }
        SetProgress();
    } else {
        if (platform::AudioSource* effects = EffectSource(); effects && effects->IsPlaying())
            effects->Stop();
        ShowMilking(cow, false);
    }
}

// The tween lasts one tick, so the bar reaches this value about when the next tick is due and
// appears to move steadily.
void MilkHandler::SetProgress() {
    UIHandler* hud = UIHandler::Instance.Get();
    if (!hud) return;
    if (platform::Image* fill = hud->MilkFill.Get())
        platform::TweenFill(*fill, progress, kTickSeconds);
    if (platform::Text* label = hud->MilkText.Get()) label->SetText(Percent(progress));
}
