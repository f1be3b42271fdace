#pragma once
// Text from outside (a key, a path, a decoder's reason) quoted in an error line: at most
// `maxBytes` bytes, cut on a character boundary and marked "...", with control characters
// escaped (\n, \t, \r, \xNN), so that every error stays one short line.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxQuotedBytes = 200;

std::string Printable(std::string_view text, size_t maxBytes = kMaxQuotedBytes);

}  // namespace platform
