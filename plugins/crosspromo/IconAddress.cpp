/*
 * Resolves an icon's reference against the address of the list that named it. References that need
 * no base path are answered early; otherwise the base is cut into origin and path, the reference's
 * path is merged in, and the dot segments are folded. The reference's query and fragment are split
 * off first, so dots and slashes inside them are left alone.
 */
#include "plugins/crosspromo/IconAddress.h"

#include <vector>

namespace Halvo::CrossPromoPlugin {

namespace {

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to a colon. "icons/a:b.png"
// has none, because the slash ends the scan before the colon.
bool HasScheme(std::string_view s) {
    if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return true;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return false;
}

// Folds "." and ".." segments of an absolute path.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    size_t pos = 1;  // past the leading '/'
    bool trailingSlash = false;
    // The bound is inclusive so that a final slash yields one last empty segment: "/a/" gives "a"
    // and "", which join to "/a/" again.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        const std::string_view segment = path.substr(pos, next - pos);
        const bool last = next == path.size();
        if (segment == ".") {
            // A dot segment at the end names a directory, so the result ends in a slash: "/a/b/.."
            // becomes "/a/".
            trailingSlash = last;
        } else if (segment == "..") {
            // ".." at the root has nothing to remove and is dropped, so a path cannot climb above
            // the origin.
            if (!segments.empty()) segments.pop_back();
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        pos = next + 1;
    }
    std::string out;
    for (const std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    if (trailingSlash || out.empty()) out += '/';
    return out;
}

}  // namespace

std::string ResolveAddress(std::string_view base, std::string_view reference) {
    if (HasScheme(reference)) return std::string(reference);
    const size_t schemeEnd = base.find("://");
    // Without an absolute base, such as an empty one, there is nothing to resolve against and the
    // reference comes back unchanged.
    if (schemeEnd == std::string_view::npos || !HasScheme(base)) return std::string(reference);
    if (reference.starts_with("//"))
        return std::string(base.substr(0, schemeEnd + 1)) + std::string(reference);

    // The search starts behind "://", whose own slashes would otherwise be taken for the start of
    // the path.
    size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
    if (pathStart == std::string_view::npos) pathStart = base.size();
    const std::string_view origin = base.substr(0, pathStart);
    std::string_view basePath = base.substr(pathStart);
    basePath = basePath.substr(0, basePath.find_first_of("?#"));

    const size_t tailStart = reference.find_first_of("?#");
    const std::string_view refPath = reference.substr(0, tailStart);
    const std::string_view refTail =
        tailStart == std::string_view::npos ? std::string_view{} : reference.substr(tailStart);

    std::string path;
    if (refPath.empty()) {
        path = basePath.empty() ? "/" : std::string(basePath);
    } else if (refPath[0] == '/') {
        path = refPath;
    } else {
        // Everything after the base's last slash is replaced: "/lists/app.json" with
        // "../icons/x.png" makes "/lists/../icons/x.png", which folds to "/icons/x.png".
        const size_t slash = basePath.rfind('/');
        path = slash == std::string_view::npos ? "/" : std::string(basePath.substr(0, slash + 1));
        path += refPath;
    }
    return std::string(origin) + RemoveDotSegments(path) + std::string(refTail);
}

}  // namespace Halvo::CrossPromoPlugin
