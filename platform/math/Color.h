#pragma once
// An RGBA colour, each channel in [0, 1] (not clamped). Defaults to opaque white. Scene data
// and settings give colours as "#RRGGBB" or "#RRGGBBAA"; FromHex reads them.

#include <optional>
#include <string_view>

namespace platform {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case. Anything else, including
    // a missing '#', other lengths and stray characters, gives nullopt.
    static constexpr std::optional<Color> FromHex(std::string_view text) {
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
            const int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
            if (high < 0 || low < 0) return std::nullopt;
            channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }

    // Exact, channel by channel.
    friend constexpr bool operator==(const Color&, const Color&) = default;

private:
    static constexpr int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

}  // namespace platform
