/*
 * Animates an image's fill by handing the world's tweener a start value and a setter.
 */
#include "platform/ui/ImageTweens.h"

#include <utility>

#include "platform/core/World.h"

namespace platform {

TweenId TweenFill(Image& image, float to, float duration, std::function<void()> onComplete) {
    Handle<Image> target(&image);
    return World::Current()->Tweens().Float(
        Handle<Object>(&image), image.FillAmount(), to, duration,
        [target](float v) {
            // The handle yields null once the image is destroyed.
            if (Image* i = target.Get()) i->FillAmount(v);
        },
        std::move(onComplete));
}

}  // namespace platform
