#pragma once
// A text label: the string, its colour, size in canvas units and alignment in its rect.
// Over the world a label stays readable with an outline (`outlineWidth` canvas units of
// `outlineColor` around each glyph) and a drop shadow (`shadowColor`, moved by
// `shadowOffset` canvas units, y up); both are off while their colour is fully transparent.

#include <span>
#include <string>
#include <utility>

#include "platform/math/Vector2.h"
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
    Color outlineColor = Color::Clear();
    float outlineWidth = 2;
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{3, -3};

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace platform
