#pragma once
// What the character and tractor screens share: reaching optional overlays and parts that may
// be missing, and the stat bars' fill.

#include <string>
#include <utility>

#include "core/SoundHandler.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tweener.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace selection {

inline constexpr float kBarSeconds = 1.0f;

inline void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

inline void SetText(const platform::Handle<platform::Text>& label, std::string text) {
    if (platform::Text* t = label.Get()) t->SetText(std::move(text));
}

// Names are set in mixed case; the screens show every label in capitals.
inline std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline void PlayCue(Halvo::Tillbrook::Core::Audio cue) {
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(cue, false);
}

inline void ShowMessage(std::string message) {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get())
        topBar->ShowMessage(std::move(message));
}

// Fills a stat bar to value (0..100) over a second, replacing the bar's running fill, if any,
// so two quick browses do not fight over it.
inline platform::TweenId FillTo(platform::World& world,
                                const platform::Handle<platform::Image>& bar, float value,
                                platform::TweenId previous) {
    world.Tweens().Kill(previous);
    platform::Image* image = bar.Get();
    if (!image) return {};
    return world.Tweens().Float(platform::Handle<platform::Object>(image), image->FillAmount(),
                                value / 100.0f, kBarSeconds, [bar](float amount) {
                                    if (platform::Image* i = bar.Get()) i->FillAmount(amount);
                                });
}

}  // namespace selection
