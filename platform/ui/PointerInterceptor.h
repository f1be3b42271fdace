#pragma once
// Something drawn over the game that takes pointer presses before the UI does (the
// simulated ads). UIEvents asks it first about every press, from a finger, the mouse or a
// scripted press alike; a press it takes, with that pointer's moves and release, never
// reaches the UI behind it.

#include <optional>
#include <string_view>

#include "platform/math/Vector2.h"
#include "platform/ui/UIRect.h"

namespace platform {

class PointerInterceptor {
public:
    virtual ~PointerInterceptor() = default;
    // Pointer `pointer` went down at a screen point (pixels, origin lower-left, y up).
    // True: it is taken, the UI does not see it.
    virtual bool TakePointerDown(int pointer, Vector2 screenPoint, Vector2 screenSize) = 0;
    // The release of that pointer's press taken by TakePointerDown.
    virtual void TakePointerUp(int pointer, Vector2 screenPoint, Vector2 screenSize) = 0;
    // True while the game must get no key, axis or pointer input at all (a full-screen ad).
    virtual bool BlocksGameInput() const = 0;
    // The path of the part a press at the point would land on ("AdOverlay/Banner"), or
    // empty when the press would pass through.
    virtual std::string_view PartAt(Vector2 screenPoint, Vector2 screenSize) const = 0;
    // Where a part named by its path is on screen now, or nullopt when it is not shown.
    virtual std::optional<UIArea> PartArea(std::string_view path, Vector2 screenSize) const = 0;
};

}  // namespace platform
