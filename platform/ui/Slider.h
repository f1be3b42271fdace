#pragma once
// A horizontal value slider between minValue and maxValue (whole numbers when asked).
// Every set value is clamped (and rounded for whole numbers); onValueChanged runs only when
// the value actually changes. A pointer pressed on the slider sets the value from its x
// position in the slider's rect and drags it; a press by object (no position) drags by
// the movement relative to the rect's width. The optional fill and handle rects follow the
// value through their anchors.

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

namespace platform {

class Slider : public Component, public PointerHandler {
    TB_CLASS(Slider, Component)

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    CallbackList onValueChanged;
    Handle<UIRect> fillRect;    // anchorMax.x follows the normalized value
    Handle<UIRect> handleRect;  // anchorMin.x = anchorMax.x = the normalized value

    void Awake() override;

    // Clamped even before the slider first wakes.
    float Value() const { return Clamp(value); }
    // Clamped (and rounded); runs onValueChanged when the stored value changes.
    void Value(float v);
    void SetValueWithoutNotify(float v);
    // The value as 0..1 between the bounds (0 when they are equal).
    float NormalizedValue() const;
    void NormalizedValue(float t);
    bool Interactable() const { return interactable; }
    void Interactable(bool on) { interactable = on; }
    CallbackList& OnValueChanged() { return onValueChanged; }

    void HandlePointerDown(const PointerEventData& e) override;
    void HandleDrag(const PointerEventData& e) override;

private:
    float Clamp(float v) const;
    void UpdateVisuals();
    bool Set(float v);  // true when the value changed

    float value = 0;
};

}  // namespace platform
