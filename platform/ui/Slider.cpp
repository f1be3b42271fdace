/*
 * Keeps a number within its bounds and turns pointer positions and drags into changes of it.
 * Pointer input becomes a 0..1 fraction, then a value, and passes through Set, which clamps,
 * stores and moves the fill and handle. Only the Value setter adds the callback, so input notifies
 * while SetValueWithoutNotify stays silent.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace platform {

void Slider::Reflect(ClassBuilder<Slider>& b) {
    b.Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue")
        .Field<&Slider::value>("value")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::interactable>("interactable")
        .Field<&Slider::onValueChanged>("onValueChanged")
        .Field<&Slider::fillRect>("fillRect")
        .Field<&Slider::handleRect>("handleRect")
        .Method<static_cast<void (Slider::*)(float)>(&Slider::Value)>("Value")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
        .Method<static_cast<void (Slider::*)(bool)>(&Slider::Interactable)>("Interactable");
}
TB_REGISTER_CLASS(Slider)

void Slider::Awake() {
    value = Clamp(value);  // scene data writes the field directly
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // Bounds may be given in reverse; std::clamp requires them in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would let NaN through, since comparisons with it are false.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Bounds 0.5 and 3.5 allow 1 to 3. Bounds 0.2 and 0.8 hold no whole number (1 > 0), so the
        // value stays unrounded.
        const float wholeLo = std::ceil(lo), wholeHi = std::floor(hi);
        if (wholeLo <= wholeHi) v = std::clamp(std::round(v), wholeLo, wholeHi);
    }
    return v;
}

bool Slider::Set(float v) {
    const float clamped = Clamp(v);
    // Compares with the clamped old value, so storing an out-of-range field in its corrected form
    // is no change.
    if (clamped == Value()) {
        value = clamped;
        return false;
    }
    value = clamped;
    UpdateVisuals();
    return true;
}

void Slider::Value(float v) {
    if (Set(v)) onValueChanged.Invoke();
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v);
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for reversed bounds: from 10 to 0, value 2 gives -8 / -10 = 0.8.
    return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::NormalizedValue(float t) {
    Value(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (UIRect* fill = fillRect.Get()) fill->anchorMax.x = t;
    if (UIRect* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::HandlePointerDown(const PointerEventData& e) {
    if (!interactable || !e.hasPosition) return;
    const UIRect* rect = GameObject().GetComponent<UIRect>();
    if (!rect) return;
    const UIArea area = rect->ScreenArea(e.screenSize);
    // Avoids dividing by an empty width.
    if (area.width <= 0) return;
    NormalizedValue((e.position.x - area.x) / area.width);
}

void Slider::HandleDrag(const PointerEventData& e) {
    if (!interactable) return;
    if (e.hasPosition) {
        HandlePointerDown(e);
        return;
    }
    // A press by object has no position: move by the drag relative to the rect's width.
    const UIRect* rect = GameObject().GetComponent<UIRect>();
    const float width = rect ? rect->ScreenArea(e.screenSize).width : 0;
    if (width <= 0) return;
    NormalizedValue(NormalizedValue() + e.delta.x / width);
}

}  // namespace platform
