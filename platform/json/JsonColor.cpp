/*
 * Turns a JSON string or list into a Color, or explains why it cannot. Both public overloads share
 * the Read template, which tries hex text first, then a list of numbers, and writes the colour
 * only once every check has passed.
 */
#include "platform/json/JsonColor.h"

#include <cfloat>

namespace platform {

namespace {

template <class Json>
std::string Kind(const Json& j) {
    if (j.is_array()) return "list";
    if (j.is_object()) return "object";
    if (j.is_string()) return "text";
    if (j.is_number()) return "number";
    if (j.is_boolean()) return "bool";
    return "null";
}

template <class Json>
bool Read(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        const std::string text = j.template get<std::string>();
        if (auto c = Color::FromHex(text)) {
            out = *c;
            return true;
        }
        // A bad hex colour is short or it would not be quoted whole.
        error = "colour " + (text.size() <= 16 ? "\"" + text + "\"" : std::string("text")) +
                " is not \"#RRGGBB\" or \"#RRGGBBAA\"";
        return false;
    }
    // Alpha stays 1 when the list has three entries, so [1, 0, 0] is opaque red.
    float rgba[4] = {1, 1, 1, 1};
    bool numbers = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (size_t i = 0; numbers && i < j.size(); ++i) {
        // The range is tested as double before narrowing: 1e39 does not fit a float, and
        // converting it would be undefined. The first unfit entry ends the loop.
        numbers = j[i].is_number() && j[i].template get<double>() <= FLT_MAX &&
                  j[i].template get<double>() >= -FLT_MAX;
        if (numbers) rgba[i] = j[i].template get<float>();
    }
    if (!numbers) {
        error = "expected a colour [r, g, b(, a)] or \"#RRGGBB(AA)\", got " + Kind(j);
        return false;
    }
    // Checked after the narrowing, so 1.00000001 has already become 1 and passes.
    for (float channel : rgba)
        if (!(channel >= 0 && channel <= 1)) {
            // Three or four plain numbers: short enough to quote.
            error = "colour channels are 0..1, got " + j.dump();
            return false;
        }
    out = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
}

}  // namespace

bool ReadJsonColor(const nlohmann::json& j, Color& out, std::string& error) {
    return Read(j, out, error);
}

bool ReadJsonColor(const nlohmann::ordered_json& j, Color& out, std::string& error) {
    return Read(j, out, error);
}

}  // namespace platform
