#pragma once
// A text label: the string, its colour, size in canvas units and alignment in its rect.

#include <span>
#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace platform {

enum class TextAnchor : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
std::span<const EnumValue> EnumNames(TextAnchor);

class Text : public Graphic {
    TB_CLASS(Text, Graphic)

    Text() { raycastTarget = false; }  // labels let the pointer through to what they label

    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace platform
