#pragma once
// A swipe area: HorizontalDelta() is how far, in screen pixels, the pointers pressed on it
// moved sideways this frame (0 when none is pressed on it).

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace platform::kits {

class TrackPad : public Component, public PointerHandler {
    TB_CLASS(TrackPad, Component)

    float HorizontalDelta() const;
    float VerticalDelta() const;
    // A pointer (or a press by object) is down on it.
    bool IsPressed() const { return presses_ > 0 && IsActiveAndEnabled(); }

    void OnDisable() override { presses_ = 0; }
    void HandlePointerDown(const PointerEventData&) override { ++presses_; }
    void HandlePointerUp(const PointerEventData&) override {
        if (presses_ > 0) --presses_;
    }

private:
    int presses_ = 0;
};

}  // namespace platform::kits
