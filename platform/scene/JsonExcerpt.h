#pragma once
// Bits of scene data quoted in error lines. Both stay bounded whatever the data holds: a
// hostile file must not be able to make an error line huge or multi-line, or (through a
// recursive dump or copy of deep nesting) overflow the stack.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform {

// The text with control characters escaped (\n, \t, \xNN), so an error stays one line.
std::string OneLine(std::string_view text);

namespace detail {
inline constexpr size_t kMaxExcerpt = 80;

// Whether the value nests at most `levels` deep and holds few enough elements to print; the
// walk stops at the limits, so it is cheap on any input.
template <class Json>
bool SmallJson(const Json& j, int levels, size_t& budget) {
    if (!j.is_structured()) return budget-- > 0;
    if (levels == 0 || j.size() > budget) return false;
    budget -= j.size();
    for (const auto& element : j)
        if (!SmallJson(element, levels - 1, budget)) return false;
    return true;
}
}  // namespace detail

// The value as JSON text when it is small and shallow (at most 80 characters, 3 levels),
// else a word for its kind ("list", "object").
template <class Json>
std::string JsonExcerpt(const Json& value) {
    const char* kind = value.is_array() ? "list" : value.is_object() ? "object" : "value";
    size_t budget = detail::kMaxExcerpt;
    if (!detail::SmallJson(value, 3, budget)) return kind;
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > detail::kMaxExcerpt)
        return value.is_structured() ? kind : OneLine(text.substr(0, detail::kMaxExcerpt)) + "...";
    return OneLine(text);
}

}  // namespace platform
