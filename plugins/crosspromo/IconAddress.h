#pragma once
// Icon addresses in the list may be absolute or relative to the list's own address, so one
// document serves from any host.

#include <string>
#include <string_view>

namespace Halvo::CrossPromoPlugin {

// `reference` taken against `base` the way a browser resolves a link: an address with a
// scheme stays as it is, "/path" keeps the base's scheme and host, anything else replaces
// the base's last path segment; "." and ".." segments are folded. Query and fragment of the
// reference are kept.
std::string ResolveAddress(std::string_view base, std::string_view reference);

}  // namespace Halvo::CrossPromoPlugin
