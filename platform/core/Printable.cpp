/*
 * Cuts text to a byte limit and escapes its control characters for a one-line message.
 */
#include "platform/core/Printable.h"

#include <algorithm>
#include <cstdio>

namespace platform {

std::string Printable(std::string_view s, size_t maxBytes) {
    // The limit counts input bytes; escapes and the final dots come on top.
    size_t keep = std::min(s.size(), maxBytes);
    // Steps back while the first dropped byte is a UTF-8 continuation byte, so a two-byte
    // character split by the limit is left out whole.
    while (keep < s.size() && keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80)
        --keep;
    std::string out;
    out.reserve(keep + 8);
    for (const char c : s.substr(0, keep)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out.append("\\n");
        } else if (c == '\t') {
            out.append("\\t");
        } else if (c == '\r') {
            out.append("\\r");
        } else if (u < 0x20 || u == 0x7F) {
            // Room for the backslash, x, two hex digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out.append(escaped);
        } else {
            out.push_back(c);
        }
    }
    if (keep < s.size()) out.append("...");
    return out;
}

}  // namespace platform
