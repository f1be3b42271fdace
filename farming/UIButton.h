#pragma once
// A button that clicks audibly: the click cue on the sound player (when there is one), then
// the scene's callbacks.

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

class UIButton : public platform::Component {
    TB_CLASS(UIButton, platform::Component)

    platform::CallbackList OnClick;

    void ClickBtn();
};
