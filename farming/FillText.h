#pragma once
// A percentage label following a fill image: "00.00%" .. "100.00%" (at least two integer
// digits, exactly two decimals). The label is the Text on this object, added when missing.

#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class FillText : public platform::Component {
    TB_CLASS(FillText, platform::Component)

    platform::Handle<platform::Image> Fill;
    platform::Handle<platform::Text> progressText;  // found on the first frame, not set in data

    void Start() override;
    void Update() override;
};
