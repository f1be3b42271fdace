/*
 * Supplies the reflected names of a label's own fields and of its alignment values; colour and
 * pointer flag are registered by Graphic.
 */
#include "platform/ui/Text.h"

namespace platform {

std::span<const EnumValue> EnumNames(TextAnchor) {
    // Numbered by row times three plus column, in the enumerators' order: MiddleRight is 1 x 3 + 2
    // = 5.
    static constexpr EnumValue names[] = {
        {"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
        {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
        {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8},
    };
    return names;
}

void Text::Reflect(ClassBuilder<Text>& b) {
    b.Field<&Text::text>("text")
        .Field<&Text::fontSize>("fontSize")
        .Positive()
        .Field<&Text::alignment>("alignment")
        .Field<&Text::outlineColor>("outlineColor")
        .Field<&Text::outlineWidth>("outlineWidth")
        .Field<&Text::shadowColor>("shadowColor")
        .Field<&Text::shadowOffset>("shadowOffset")
        .Method<&Text::SetText>("SetText");
}
TB_REGISTER_CLASS(Text)

}  // namespace platform
