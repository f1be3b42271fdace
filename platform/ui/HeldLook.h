#pragma once
// What a UI component that is no Button implements to look pressed while it is held: the
// UI drawer shades its subtree as it shades a pressed button (the driving kit's on-screen
// pedals and arrows). The component derives from Component and from HeldLook.

namespace platform {

class HeldLook {
public:
    virtual ~HeldLook() = default;
    virtual bool LooksHeld() const = 0;
};

}  // namespace platform
