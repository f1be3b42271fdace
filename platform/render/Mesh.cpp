/*
 * Turns mesh text into a list of placed primitives and computes the box around them. Parse first
 * tries ReadPlainParts, a strict reader that works straight on the text; whatever that declines
 * goes to the JSON document reader, which accepts more forms and words the errors. Both routes end
 * in FromParts, which takes over the parts and computes the bounds. The two readers must agree on
 * what a text means, so a key or a form added to one has to be considered in the other. The six
 * unit primitives are built once and shared.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <version>

#include "platform/render/AssetJson.h"

namespace platform {

namespace {

// A JSON number's text as a double; false when it does not fit, and the JSON reader then
// reads the file as before. The web's C++ library has no from_chars for doubles; strtod in
// the C locale rounds the same.
bool ParseDouble(const char* begin, const char* end, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // Requiring ptr to reach the end refuses a partly read number, and ec reports one outside the
    // range of a double.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ptr == end && ec == std::errc();
#else
    char buffer[64];
    const size_t size = static_cast<size_t>(end - begin);
    // The text is a slice without a terminator, which strtod needs, so it is copied; at most 63
    // characters fit beside the terminator and a longer number is declined.
    if (size >= sizeof buffer) return false;
    std::memcpy(buffer, begin, size);
    buffer[size] = '\0';
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // make a good number look bad.
    errno = 0;
    char* stop = nullptr;
    value = std::strtod(buffer, &stop);
    return stop == buffer + size && errno == 0;
#endif
}

// The index in this table is the PrimitiveType value, cast both ways below, so the order here, in
// kHalfExtents and in the enum must change together.
constexpr std::array<std::string_view, 6> kPrimitiveNames = {"box",    "plane",   "cylinder",
                                                             "sphere", "capsule", "cone"};

// Half extents of each primitive's unit shape, in the order of PrimitiveType.
constexpr std::array<Vector3, 6> kHalfExtents = {{
    {0.5f, 0.5f, 0.5f},  // box
    {5.0f, 0.0f, 5.0f},  // plane
    {0.5f, 1.0f, 0.5f},  // cylinder
    {0.5f, 0.5f, 0.5f},  // sphere
    {0.5f, 1.0f, 0.5f},  // capsule
    {0.5f, 0.5f, 0.5f},  // cone
}};

// Fills `part` key by key, leaving the defaults for absent keys. A failure can leave it half
// filled, so callers drop the whole list then. The reason starts with the key, and Parse puts the
// list index before it.
bool ReadPart(const nlohmann::json& j, MeshPart& part, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object {\"primitive\": name, ...}";
        return false;
    }
    // Tested before the loop, since the loop sees only keys that are present.
    if (!j.contains("primitive")) {
        error = "primitive: missing";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        std::string why;
        bool ok = true;
        if (key == "primitive") {
            auto type =
                value.is_string() ? PrimitiveFromName(value.get<std::string>()) : std::nullopt;
            if (type)
                part.primitive = *type;
            else
                ok = false, why = "expected box, plane, cylinder, sphere, capsule or cone";
        } else if (key == "position") {
            ok = assetjson::ReadVector3(value, part.position, why);
        } else if (key == "rotation") {
            Vector3 euler;
            ok = assetjson::ReadVector3(value, euler, why);
            if (ok) part.rotation = Quaternion::Euler(euler);
        } else if (key == "scale") {
            ok = assetjson::ReadVector3(value, part.scale, why);
        } else if (key == "color") {
            ok = assetjson::ReadColor(value, part.color, why);
        } else {
            ok = false;
            why = "unknown key (a part has primitive, position, rotation, scale and color)";
        }
        if (!ok) {
            error = key + ": " + why;
            return false;
        }
    }
    return true;
}

// A cursor over a mesh text in the plain form: every method returns false at anything outside
// it, and the caller then leaves the text to the JSON reader.
class PlainMeshText {
public:
    explicit PlainMeshText(std::string_view text) : text_(text) {}

    // Skips trailing whitespace and comments first, so a file may end in a newline or a remark.
    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }
    // Consumes the character only on a match; on a mismatch only the space before it is gone, so
    // another Take or Peek can try a different character at the same place.
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool Peek(char c) {
        SkipSpace();
        return at_ < text_.size() && text_[at_] == c;
    }
    // A string of printable ASCII without escapes.
    bool String(std::string_view& out) {
        // `out` is a view into the text, not a copy, and holds only as long as the text does.
        if (!Take('"')) return false;
        const size_t start = at_;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                out = text_.substr(start, at_ - start);
                ++at_;
                return true;
            }
            // Bytes from 0x80 up are refused whether char is signed or not: as negative values
            // they fall below 0x20, as positive ones they exceed 0x7e.
            if (c == '\\' || c < 0x20 || c > 0x7e) return false;
        }
        return false;
    }
    // A JSON number as the float the JSON reader's value converts to and, when `json` is
    // given, as a JSON value of the type that reader gives it (integers signed when
    // negative, unsigned otherwise, the rest double).
    bool Number(float& out, nlohmann::json* json) {
        SkipSpace();
        const size_t start = at_;
        const auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        if (negative) ++at_;
        const size_t first = at_;
        const size_t whole = digits();
        // JSON forbids leading zeros, so 0 and 0.5 pass and 05 does not. Fifteen digits fit an
        // int64_t and are exact in a double; longer whole parts are left to the JSON reader.
        if (whole == 0 || (whole > 1 && text_[first] == '0') || whole > 15) return false;
        bool integer = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_, integer = false;
            // A point needs a digit after it, so "1." is declined, as is an exponent without
            // digits below.
            if (digits() == 0) return false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_, integer = false;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) return false;
        }
        const char* begin = text_.data() + start;
        const char* end = text_.data() + at_;
        if (integer) {
            int64_t value = 0;
            if (std::from_chars(begin, end, value).ptr != end) return false;
            out = negative ? static_cast<float>(value) : static_cast<float>(uint64_t(value));
            if (json) *json = negative ? nlohmann::json(value) : nlohmann::json(uint64_t(value));
        } else {
            double value = 0;
            if (!ParseDouble(begin, end, value)) return false;
            // Goes through double on purpose: reading straight to float could round the last bit
            // differently from the JSON route.
            out = static_cast<float>(value);
            if (json) *json = value;
        }
        return true;
    }
    // [n, n, n] or [n, n, n, n] as floats and, when `json` is given, as a JSON array of
    // numbers; `count` says how many.
    bool Numbers(std::array<float, 4>& out, size_t& count, nlohmann::json* json) {
        if (!Take('[')) return false;
        if (json) *json = nlohmann::json::array();
        for (count = 0; count < 4; ++count) {
            // A missing comma ends the list with `count` at the numbers read: "[1, 2, 3]" stops
            // here with 3. After four numbers the loop ends by itself and a fifth fails at the
            // closing bracket. Shorter lists such as "[1]" also succeed, so the caller has to
            // check `count`.
            if (count > 0 && !Take(',')) break;
            nlohmann::json value;
            if (!Number(out[count], json ? &value : nullptr)) return false;
            if (json) json->push_back(std::move(value));
        }
        return Take(']');
    }

private:
    // Whitespace and comments, as the JSON reader skips them.
    void SkipSpace() {
        // Loops because spaces and comments can follow one another in any order.
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++at_;
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
                const size_t end = text_.find("*/", at_ + 2);
                // The cursor stays on the slash, so the next Take or String fails and the text is
                // declined.
                if (end == std::string_view::npos) return;  // left for the JSON reader
                at_ = end + 2;
            } else {
                return;
            }
        }
    }

    // Not owned: the text must outlive the cursor and the views String gives out.
    std::string_view text_;
    size_t at_ = 0;
};

// The keys of a part's object after its opening brace, through the closing one.
bool ReadPlainPart(PlainMeshText& in, MeshPart& part, bool& sawPrimitive) {
    // One bit per key, by its place in `keys`: "scale" is at index 3 and sets 8. A repeated key
    // finds its bit set, and the text is declined rather than choosing between the two values
    // here.
    unsigned seen = 0;
    // The empty object is handled first because the loop below expects a key at once. The caller
    // starts `sawPrimitive` at false, so an empty part is declined.
    if (in.Take('}')) return sawPrimitive;
    do {
        std::string_view key;
        if (!in.String(key) || !in.Take(':')) return false;
        const std::array<std::string_view, 5> keys = {"primitive", "position", "rotation", "scale",
                                                      "color"};
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) return false;
        const unsigned bit = 1u << (found - keys.begin());
        if (seen & bit) return false;
        seen |= bit;
        if (key == "primitive") {
            std::string_view name;
            if (!in.String(name)) return false;
            const auto type = PrimitiveFromName(name);
            if (!type) return false;
            part.primitive = *type;
            sawPrimitive = true;
            // In a do-while loop, continue jumps to the condition, so the comma after this value
            // is still taken.
            continue;
        }
        std::array<float, 4> numbers{};
        size_t count = 0;
        if (key == "color") {
            // Colours go through the one colour reader, so every form means the same.
            nlohmann::json value;
            std::string why;
            if (in.Peek('"')) {
                std::string_view text;
                if (!in.String(text)) return false;
                value = std::string(text);
            } else if (!in.Numbers(numbers, count, &value)) {
                return false;
            }
            // The reason in `why` is dropped: the JSON reader goes over the same text again and
            // reports it.
            if (!assetjson::ReadColor(value, part.color, why)) return false;
            continue;
        }
        // Only colours may have four numbers; a vector must have exactly three.
        if (!in.Numbers(numbers, count, nullptr) || count != 3) return false;
        const Vector3 v{numbers[0], numbers[1], numbers[2]};
        if (key == "position")
            part.position = v;
        else if (key == "rotation")
            part.rotation = Quaternion::Euler(v);
        else
            part.scale = v;
    } while (in.Take(','));
    // A trailing comma does not get this far: Take(',') succeeds, then String finds the brace
    // instead of a key and the part is declined.
    return in.Take('}') && sawPrimitive;
}

}  // namespace

// Nothing returned means "not in the plain form", not "invalid": the text may still be a good
// mesh, so no error is given. Parts already read are discarded, and the JSON reader starts from
// the beginning.
std::optional<std::vector<MeshPart>> Mesh::ReadPlainParts(std::string_view text) {
    PlainMeshText in(text);
    std::vector<MeshPart> parts;
    if (!in.Take('{')) return std::nullopt;
    std::string_view key;
    if (!in.String(key) || !in.Take(':')) return std::nullopt;
    if (key == "parts") {
        if (!in.Take('[')) return std::nullopt;
        do {
            MeshPart part;
            bool sawPrimitive = false;
            // An empty list fails here, as the bracket is not followed by a brace, so a returned
            // list has at least one part.
            if (!in.Take('{') || !ReadPlainPart(in, part, sawPrimitive)) return std::nullopt;
            parts.push_back(part);
        } while (in.Take(','));
        // The closing brace must follow the list directly; a second top-level key sends the text
        // to the JSON reader, which refuses it by its size test.
        if (!in.Take(']') || !in.Take('}')) return std::nullopt;
    } else if (key == "primitive") {
        // {"primitive": name} alone: a one-key object read as a part.
        std::string_view name;
        if (!in.String(name) || !in.Take('}')) return std::nullopt;
        const auto type = PrimitiveFromName(name);
        if (!type) return std::nullopt;
        parts.emplace_back().primitive = *type;
    } else {
        return std::nullopt;
    }
    if (!in.AtEnd()) return std::nullopt;
    return parts;
}

std::string_view PrimitiveName(PrimitiveType type) {
    return kPrimitiveNames[static_cast<size_t>(type)];
}

// The match is exact and case-sensitive: "box" is found, "Box" is not.
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    for (size_t i = 0; i < kPrimitiveNames.size(); ++i)
        if (kPrimitiveNames[i] == name) return static_cast<PrimitiveType>(i);
    return std::nullopt;
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    // Built on the first call and kept for the life of the process. Every caller asking for a type
    // gets the same object, not a copy.
    static const std::array<std::shared_ptr<Mesh>, 6> primitives = [] {
        std::array<std::shared_ptr<Mesh>, 6> all;
        for (size_t i = 0; i < all.size(); ++i) {
            MeshPart part;
            part.primitive = static_cast<PrimitiveType>(i);
            // FromParts returns null only for an empty list, so with one part the result can be
            // used at once.
            all[i] = FromParts({part});
            all[i]->AssetName("primitive:" + std::string(kPrimitiveNames[i]));
        }
        return all;
    }();
    return primitives[static_cast<size_t>(type)];
}

std::shared_ptr<Mesh> Mesh::Named(std::string_view name) {
    constexpr std::string_view prefix = "primitive:";
    // substr shortens to what is there, so a name shorter than the prefix compares unequal instead
    // of throwing. "primitive:cone" leaves "cone" for the lookup.
    if (name.substr(0, prefix.size()) != prefix) return nullptr;
    auto type = PrimitiveFromName(name.substr(prefix.size()));
    return type ? Primitive(*type) : nullptr;
}

std::shared_ptr<Mesh> Mesh::FromParts(std::vector<MeshPart> parts) {
    // Without parts there would be no corner to start the bounds from, so such a mesh is never
    // made.
    if (parts.empty()) return nullptr;
    std::shared_ptr<Mesh> mesh(new Mesh());
    mesh->parts_ = std::move(parts);
    // Must follow the move, as it reads parts_.
    mesh->ComputeBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Parse(std::string_view text, std::string& error) {
    // Most files take the plain form, read without a JSON document's allocations.
    if (auto parts = ReadPlainParts(text)) return FromParts(std::move(*parts));
    nlohmann::json j;
    if (!assetjson::ParseJson(text, j, error)) return nullptr;
    // Exactly one key is allowed, so an object with both "primitive" and "parts", or with any
    // extra key, is refused instead of one being ignored.
    if (!j.is_object() || j.size() != 1 || !(j.contains("primitive") || j.contains("parts"))) {
        error = "a mesh is {\"primitive\": name} or {\"parts\": [...]}";
        return nullptr;
    }
    std::vector<MeshPart> parts;
    if (j.contains("primitive")) {
        parts.emplace_back();
        // The whole document serves as the part. Having one key, it can set only the primitive and
        // keeps the default placement and colour.
        if (!ReadPart(j, parts.back(), error)) return nullptr;
    } else {
        const auto& list = j["parts"];
        if (!list.is_array() || list.empty()) {
            error = "parts: expected a list of one part or more";
            return nullptr;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            parts.emplace_back();
            if (!ReadPart(list[i], parts.back(), error)) {
                // Gives the place as a path: a bad scale in the third part reads "parts[2].scale:
                // ..." followed by the reason.
                error = "parts[" + std::to_string(i) + "]." + error;
                return nullptr;
            }
        }
    }
    return FromParts(std::move(parts));
}

std::shared_ptr<Mesh> Mesh::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!assetjson::ReadText(file, text, error)) return nullptr;
    return Parse(text, error);
}

// True for a single part that is unmoved, unscaled and practically unrotated. Its colour is not
// compared, so a tinted one still counts. The dot product with the identity is the cosine of half
// the rotation angle, so the limit allows about 0.16 degrees of rounding.
bool Mesh::IsPrimitive() const {
    if (parts_.size() != 1) return false;
    const MeshPart& p = parts_.front();
    return p.position == Vector3{} && p.scale == Vector3::One() &&
           Quaternion::Dot(p.rotation, Quaternion::Identity()) > 0.999999f;
}

void Mesh::ComputeBounds() {
    bool first = true;
    for (const MeshPart& part : parts_) {
        const Vector3 h = kHalfExtents[static_cast<size_t>(part.primitive)];
        // The bits of `corner` choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so 5 is
        // (+x, -y, +z) and 0 to 7 visit all eight corners.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y,
                                corner & 4 ? h.z : -h.z};
            // Scale, then rotation, then position; another order would move the corners elsewhere.
            // An unrotated box scaled by 2 at x = 3 spans 3 - 1 to 3 + 1, so x runs from 2 to 4.
            // Round shapes are measured by their enclosing box, so once rotated their bounds can
            // be larger than the shape.
            const Vector3 p = part.position + part.rotation * Vector3::Scale(local, part.scale);
            // The first corner seeds both ends; starting from zero would pull the origin into the
            // bounds of a mesh that lies away from it.
            if (first) {
                bounds_ = {p, p};
                first = false;
            }
            bounds_.min = {std::min(bounds_.min.x, p.x), std::min(bounds_.min.y, p.y),
                           std::min(bounds_.min.z, p.z)};
            bounds_.max = {std::max(bounds_.max.x, p.x), std::max(bounds_.max.y, p.y),
                           std::max(bounds_.max.z, p.z)};
        }
    }
}

}  // namespace platform
