#pragma once
// Fill-amount tweens of UI images, on the current world's tweener, in game time. The
// tween holds the image by handle: when the image goes, the tween ends quietly without its
// completion call. Each call starts a new tween from the current fill amount; a later
// tween on the same image applies after an earlier one in every frame, so it wins.

#include <functional>

#include "platform/core/Tweener.h"
#include "platform/ui/Image.h"

namespace platform {

TweenId TweenFill(Image& image, float to, float duration, std::function<void()> onComplete = {});

}  // namespace platform
