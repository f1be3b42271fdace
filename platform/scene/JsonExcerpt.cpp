/*
 * Rewrites text one byte at a time so that it fits on one line, leaving printable and non-ASCII
 * bytes as they are.
 */
#include "platform/scene/JsonExcerpt.h"

#include <cstdio>

namespace platform {

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so a byte of 0x80 or above cannot compare as negative and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
