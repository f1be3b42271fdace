#pragma once
// A clickable button. A click (pointer down and up on it, or UIEvents::Click) runs
// onClick once, and only while the button is interactable and its object is active and
// the component enabled; otherwise nothing happens. Its look: the image on its own object
// shows `pressedSprite` while it is held and `disabledSprite` while it is not interactable,
// each only when set.

#include <memory>

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

class Button : public Component, public PointerHandler {
    TB_CLASS(Button, Component)

    bool interactable = true;
    CallbackList onClick;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    bool Interactable() const { return interactable; }
    void Interactable(bool value) { interactable = value; }
    // Runs onClick (scene calls, then C++ listeners) when interactable and active.
    void Click();
    // Game code adds its listeners here.
    CallbackList& OnClick() { return onClick; }
    // True between a pointer down on the button and the matching up.
    bool IsPressed() const { return pressed_; }

    void OnDisable() override { pressed_ = false; }
    void HandlePointerDown(const PointerEventData&) override { pressed_ = true; }
    void HandlePointerUp(const PointerEventData&) override { pressed_ = false; }
    void HandlePointerClick(const PointerEventData&) override { Click(); }

private:
    bool pressed_ = false;
};

}  // namespace platform
