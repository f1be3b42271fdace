/*
 * Parses scene text into a tree that keeps scalars and keys as they were spelled, removes values
 * equal to their defaults when asked, and prints the tree in a fixed layout. The parser walks the
 * text itself and leaves the checking of bare scalars and the decoding of keys to the JSON
 * library. Stripping has to come between parsing and printing, because the line breaks depend on
 * what is left. It judges a component's values against a newly created instance of its class, so
 * components of unregistered classes stay as written.
 */
#include "app/SceneFormatter.h"

#include <cstring>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/CallbackList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace app {

namespace {

// Indentation and the trailing comma count towards it. A scalar that is too long by itself still
// goes on one line, since it cannot be broken.
constexpr size_t kWidth = 100;
constexpr int kMaxDepth = 512;  // the loader's own limit

// A JSON value as written: scalars keep their text, containers their members in order,
// each with the comments written before it.
struct Node;
// A comment belongs to the member that follows it. One written after a value, even on the same
// line, therefore goes to the next member, or to the container's closingComments when no member
// follows.
struct Member {
    std::vector<std::string> comments;
    std::string keyText;  // with its quotes, as written; empty in arrays
    std::string key;      // decoded
    std::unique_ptr<Node> value;
};
struct Node {
    char open = 0;  // '{', '[', or 0 for a scalar
    std::string text;
    std::vector<Member> members;
    std::vector<std::string> closingComments;  // before the closing bracket

    // Gives the first member with that key, or null. A scalar has no members, so it gives null as
    // well.
    const Node* Find(std::string_view key) const {
        for (const Member& m : members)
            if (m.key == key) return m.value.get();
        return nullptr;
    }
    Node* Find(std::string_view key) {
        return const_cast<Node*>(static_cast<const Node*>(this)->Find(key));
    }
    // Removes the first member with this key that has no comment before it; a commented one stays.
    // The member's node is freed with it, so pointers got from Find for that key must not be used
    // afterwards.
    void Erase(std::string_view key) {
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].key == key && members[i].comments.empty()) {
                members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
};

// A recursive descent over the text with one cursor, i_, that each step leaves at the next unread
// character. A step that fails sets error_ and leaves the cursor at or near the trouble, which is
// where Document takes the reported position from.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    bool Document(std::vector<std::string>& before, std::unique_ptr<Node>& root,
                  std::vector<std::string>& after, std::string& error) {
        // The calls run in reading order and stop at the first failure, so on success root is
        // never null, which FormatSceneText relies on.
        if (!Comments(before) || !(root = Value(0)) || !Comments(after)) {
            error = Where() + ": " + error_;
            return false;
        }
        if (i_ != s_.size()) {
            error_ = "text after the value";
            error = Where() + ": " + error_;
            return false;
        }
        return true;
    }

private:
    std::string Where() const {
        size_t line = 1, column = 1;
        for (size_t k = 0; k < i_ && k < s_.size(); ++k) {
            if (s_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    bool Fail(const char* what) {
        error_ = what;
        return false;
    }
    void Space() {
        while (i_ < s_.size() && std::strchr(" \t\r\n", s_[i_])) ++i_;
    }
    // Skips white space, collecting the comments met.
    bool Comments(std::vector<std::string>& out) {
        for (;;) {
            Space();
            if (s_.compare(i_, 2, "//") == 0) {
                const size_t end = s_.find('\n', i_);
                const size_t stop = end == std::string_view::npos ? s_.size() : end;
                // Drops trailing spaces and the carriage return of a Windows line ending from the
                // kept comment. The newline itself is left for Space to skip.
                size_t last = stop;
                while (last > i_ && (s_[last - 1] == ' ' || s_[last - 1] == '\r')) --last;
                out.emplace_back(s_.substr(i_, last - i_));
                i_ = stop;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                const size_t end = s_.find("*/", i_ + 2);
                if (end == std::string_view::npos) return Fail("unterminated comment");
                out.emplace_back(s_.substr(i_, end + 2 - i_));
                i_ = end + 2;
            } else {
                return true;
            }
        }
    }
    // The cursor must be on the opening quote. The raw text keeps its quotes and escapes, so a
    // scalar or key is printed back as it was spelled.
    bool String(std::string& raw) {
        const size_t start = i_++;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (static_cast<unsigned char>(s_[i_]) < 0x20) return Fail("control character in text");
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text.
            i_ += s_[i_] == '\\' ? 2 : 1;
        }
        if (i_ >= s_.size()) return Fail("unterminated text");
        raw = std::string(s_.substr(start, ++i_ - start));
        return true;
    }
    // Expects white space and comments to be skipped already. The root is read at depth 0 and each
    // container adds one, so a value at depth 512 is accepted and one at 513 is refused, which
    // bounds the recursion.
    std::unique_ptr<Node> Value(int depth) {
        if (depth > kMaxDepth) {
            Fail("nested too deep");
            return nullptr;
        }
        auto node = std::make_unique<Node>();
        if (i_ >= s_.size()) {
            Fail("expected a value");
            return nullptr;
        }
        const char c = s_[i_];
        if (c == '"') {
            if (!String(node->text)) return nullptr;
            return node;
        }
        if (c != '{' && c != '[') {
            const size_t start = i_;
            while (i_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[i_])) || std::strchr("+-.", s_[i_])))
                ++i_;
            node->text = std::string(s_.substr(start, i_ - start));
            // Checked by the JSON reader, so the formatter never writes what does not parse.
            if (node->text.empty() || nlohmann::json::accept(node->text) == false) {
                // Goes back to the start of the word so that the error points at its first
                // character, not behind it.
                i_ = start;
                Fail("expected a value");
                return nullptr;
            }
            return node;
        }
        node->open = c;
        const char close = c == '{' ? '}' : ']';
        ++i_;
        for (;;) {
            Member m;
            if (!Comments(m.comments)) return nullptr;
            // The closing bracket is looked for before the comma, never after it, so a trailing
            // comma is refused: in [1,] the comma is consumed and Value then meets the bracket and
            // reports "expected a value".
            if (i_ < s_.size() && s_[i_] == close) {
                ++i_;
                node->closingComments = std::move(m.comments);
                return node;
            }
            if (!node->members.empty()) {
                if (i_ >= s_.size() || s_[i_] != ',') {
                    Fail(close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
                    return nullptr;
                }
                ++i_;
                if (!Comments(m.comments)) return nullptr;
            }
            if (close == '}') {
                if (i_ >= s_.size() || s_[i_] != '"') {
                    Fail("expected a key");
                    return nullptr;
                }
                if (!String(m.keyText)) return nullptr;
                m.key = nlohmann::json::parse(m.keyText).get<std::string>();
                // Comments between the key and its value are moved in front of the member, the one
                // place a member has for them.
                std::vector<std::string> more;
                if (!Comments(more)) return nullptr;
                if (i_ >= s_.size() || s_[i_] != ':') {
                    Fail("expected ':'");
                    return nullptr;
                }
                ++i_;
                if (!Comments(more)) return nullptr;
                m.comments.insert(m.comments.end(), more.begin(), more.end());
            }
            if (!(m.value = Value(depth + 1))) return nullptr;
            node->members.push_back(std::move(m));
        }
    }

    std::string_view s_;
    size_t i_ = 0;
    std::string error_;
};

// --- Layout ------------------------------------------------------------------------------

bool HasComments(const Node& n) {
    if (!n.closingComments.empty()) return true;
    for (const Member& m : n.members)
        if (!m.comments.empty() || HasComments(*m.value)) return true;
    return false;
}

// Writes the node without any comments, with one space after each comma and colon. Besides layout
// it serves AsJson, which needs plain JSON text.
std::string OneLine(const Node& n) {
    if (!n.open) return n.text;
    std::string out(1, n.open);
    for (size_t i = 0; i < n.members.size(); ++i) {
        if (i) out += ", ";
        if (!n.members[i].keyText.empty()) out += n.members[i].keyText + ": ";
        out += OneLine(*n.members[i].value);
    }
    return out + (n.open == '{' ? '}' : ']');
}

// Gives the comment a line of its own. Only the first line of a block comment is indented; the
// others keep the spacing they were written with.
void Comment(const std::string& text, size_t indent, std::string& out) {
    out.append(indent, ' ');
    out += text;
    out += '\n';
}

// Scalars and shallow containers (two levels at most) share lines; anything deeper starts its own.
bool Flat(const Node& n, int levels = 2) {
    // Scalars pass before the level test, so [[1]] is flat: levels is 2 at the outer bracket, 1 at
    // the inner and 0 at the number. In [[[1]]] the third bracket meets 0 and fails.
    if (!n.open) return true;
    if (levels == 0) return false;
    for (const Member& m : n.members)
        if (!Flat(*m.value, levels - 1)) return false;
    return true;
}

// Writes n with its key in prefix and its comma, if any, in suffix, ending in a newline. A
// container that is not put on one line is opened here, its members laid out two columns further
// in, and its deeper containers passed back to this function.
void Print(const Node& n, size_t indent, const std::string& prefix, const char* suffix,
           std::string& out) {
    if (!n.open || !HasComments(n)) {
        const std::string line = OneLine(n);
        // With an indent of 2, a prefix of 5 and a comma, a container of 92 characters comes to
        // exactly 100 and stays on one line; one of 93 is broken up.
        if (!n.open || indent + prefix.size() + line.size() + std::strlen(suffix) <= kWidth) {
            out.append(indent, ' ');
            out += prefix + line + suffix + "\n";
            return;
        }
    }
    out.append(indent, ' ');
    out += prefix + n.open + "\n";
    const size_t inner = indent + 2;
    std::string packed;  // the line being filled
    const auto flush = [&] {
        if (packed.empty()) return;
        out.append(inner, ' ');
        out += packed + "\n";
        packed.clear();
    };
    for (size_t i = 0; i < n.members.size(); ++i) {
        const Member& m = n.members[i];
        const std::string key = m.keyText.empty() ? "" : m.keyText + ": ";
        const char* comma = i + 1 < n.members.size() ? "," : "";
        // Members still waiting in packed come earlier in the file, so they must be written before
        // this member's comments.
        if (!m.comments.empty()) flush();
        for (const std::string& c : m.comments) Comment(c, inner, out);
        if (Flat(*m.value)) {
            const std::string text = key + OneLine(*m.value) + comma;
            // The 1 is the space between neighbours: at an inner indent of 2, 40 packed characters
            // take another 57, which makes 100.
            if (!packed.empty() && inner + packed.size() + 1 + text.size() <= kWidth) {
                packed += " " + text;
                continue;
            }
            flush();
            // A flat container too long for a line falls through to Print, which breaks it up; a
            // scalar cannot be broken and is kept whole.
            if (inner + text.size() <= kWidth || !m.value->open) {
                packed = text;
                continue;
            }
        }
        flush();
        Print(*m.value, inner, key, comma, out);
    }
    flush();
    for (const std::string& c : n.closingComments) Comment(c, inner, out);
    out.append(indent, ' ');
    out += std::string(1, n.open == '{' ? '}' : ']') + suffix + "\n";
}

// --- Defaults ----------------------------------------------------------------------------

using platform::FieldKind;
using platform::FieldType;

// The caller provides room for count floats. On false, out may already be partly filled.
bool ReadFloats(const nlohmann::json& j, size_t count, float* out) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Whether the value written is the one the field holds by default (p: a default instance's
// storage), so leaving it out builds the same. Unsure cases answer false.
bool IsDefault(const nlohmann::json& j, const FieldType& t, void* p) {
    switch (t.kind) {
        case FieldKind::Int:
        case FieldKind::Enum: {
            int v = 0;
            // Copies the bytes, so that an enum field's storage is read without being accessed as
            // an int object.
            std::memcpy(&v, p, sizeof v);
            // Compared as long long, so that a large number is not cut down first: 4294967296
            // would otherwise become 0 and pass for a default of 0.
            if (j.is_number_integer()) return j.get<long long>() == v;
            if (t.kind == FieldKind::Enum && j.is_string())
                for (const auto& e : t.enumValues)
                    if (j.get<std::string>() == e.name) return e.value == v;
            return false;
        }
        case FieldKind::Float:
            // The number is narrowed to float before comparing: a written 0.1 equals a default of
            // 0.1f, which it would not as a double.
            return j.is_number() && j.get<float>() == *static_cast<float*>(p);
        case FieldKind::Bool:
            return j.is_boolean() && j.get<bool>() == *static_cast<bool*>(p);
        case FieldKind::String:
            return j.is_string() && j.get<std::string>() == *static_cast<std::string*>(p);
        case FieldKind::Vector2: {
            float v[2];
            const auto& d = *static_cast<platform::Vector2*>(p);
            return ReadFloats(j, 2, v) && v[0] == d.x && v[1] == d.y;
        }
        case FieldKind::Vector3: {
            float v[3];
            const auto& d = *static_cast<platform::Vector3*>(p);
            return ReadFloats(j, 3, v) && v[0] == d.x && v[1] == d.y && v[2] == d.z;
        }
        case FieldKind::Quaternion: {
            float v[3];
            if (!ReadFloats(j, 3, v)) return false;
            // Written as three Euler angles but held as a quaternion, so the angles are converted
            // and the parts compared exactly. The same rotation with all signs reversed counts as
            // different, and the key stays.
            const platform::Quaternion q = platform::Quaternion::Euler({v[0], v[1], v[2]});
            const auto& d = *static_cast<platform::Quaternion*>(p);
            return q.x == d.x && q.y == d.y && q.z == d.z && q.w == d.w;
        }
        case FieldKind::Color: {
            platform::Color c;
            if (j.is_string()) {
                auto hex = platform::Color::FromHex(j.get<std::string>());
                if (!hex) return false;
                c = *hex;
            } else {
                float v[4] = {1, 1, 1, 1};
                if (!ReadFloats(j, j.is_array() ? j.size() : 0, v) || j.size() < 3) return false;
                c = {v[0], v[1], v[2], v[3]};
            }
            const auto& d = *static_cast<platform::Color*>(p);
            return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            platform::Handle<platform::Object> h;
            std::memcpy(static_cast<void*>(&h), p, sizeof h);
            return j.is_null() && h.IsEmpty();
        }
        case FieldKind::AssetRef:
            return j.is_null() && !*static_cast<std::shared_ptr<platform::Asset>*>(p);
        case FieldKind::List:
            // Just an empty list over an empty default counts. A list with elements is kept even
            // if they equal the default's, and so is an empty one that clears a default with
            // elements.
            return j.is_array() && j.empty() && t.listSize(p) == 0;
        case FieldKind::CallbackList:
            return j.is_array() && j.empty() &&
                   static_cast<platform::CallbackList*>(p)->Entries().empty();
        case FieldKind::Record:
            // StripFields strips the inside first, so a record whose keys were all defaults
            // arrives here as {} and can go too.
            return j.is_object() && j.empty();
    }
    return false;
}

nlohmann::json AsJson(const Node& n) {
    // Parses without exceptions: text the reader refuses gives a discarded value, which fails the
    // type tests in IsDefault, so the key stays.
    return nlohmann::json::parse(OneLine(n), nullptr, false);
}

void StripFields(Node& fields, const std::vector<const platform::FieldInfo*>& known, void* base,
                 int depth);

// Strips the defaults inside a record or list value of a field; `p` holds its default.
void StripInside(Node& value, const FieldType& t, void* p, int depth) {
    if (depth > kMaxDepth) return;
    if (t.kind == FieldKind::Record && value.open == '{') {
        std::vector<const platform::FieldInfo*> known;
        for (const auto& f : t.record()->fields) known.push_back(&f);
        StripFields(value, known, p, depth + 1);
    } else if (t.kind == FieldKind::List && value.open == '[' &&
               t.element->kind == FieldKind::Record) {
        // Elements start from the element type's defaults: a fresh list of one shows them.
        const size_t size = t.listSize(p);
        // The extra element goes into the throwaway default instance, not the scene, and is
        // removed again below, so that the later IsDefault test sees the list's true default size.
        // The written elements themselves are never erased, as that would shift the others; one
        // with nothing but defaults becomes {}.
        t.listResize(p, size + 1);
        for (Member& m : value.members) StripInside(*m.value, *t.element, t.listAt(p, size), depth);
        t.listResize(p, size);
    }
}

void StripFields(Node& fields, const std::vector<const platform::FieldInfo*>& known, void* base,
                 int depth) {
    // Runs backwards, so erasing a member does not move those still to be visited.
    for (size_t i = fields.members.size(); i-- > 0;) {
        Member& m = fields.members[i];
        const platform::FieldInfo* field = nullptr;
        for (const auto* f : known)
            if (f->name == m.key) field = f;
        // Keys that match no field, required fields and members with comments before or inside
        // them are left exactly as written.
        if (!field || field->required || !m.comments.empty() || HasComments(*m.value)) continue;
        void* p = field->address(base);
        StripInside(*m.value, *field->type, p, depth);
        if (IsDefault(AsJson(*m.value), *field->type, p))
            fields.members.erase(fields.members.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void StripComponent(Node& c) {
    const Node* type = c.Find("type");
    if (!type || type->open) return;
    const auto name = nlohmann::json::parse(type->text, nullptr, false);
    if (!name.is_string()) return;
    const platform::ClassInfo* cls = platform::ClassRegistry::Find(name.get<std::string>());
    if (!cls || !cls->create) return;
    // The defaults are read from a live instance, so they include whatever its constructor sets.
    // It is freed on return, after the last use of the addresses taken from it.
    const std::unique_ptr<platform::Component> fresh = cls->create();
    std::vector<const platform::FieldInfo*> known;
    // Fields declared in base classes are settable too, so the whole chain is gathered.
    for (const platform::ClassInfo* k = cls; k; k = k->base)
        for (const auto& f : k->fields) known.push_back(&f);
    // "type" is no field, so it stays.
    StripFields(c, known, static_cast<void*>(fresh.get()), 0);
    // Handled apart from the registered fields, with true as the value that may be left out. Erase
    // still keeps it if a comment stands before it.
    if (const Node* enabled = c.Find("enabled"); enabled && enabled->text == "true")
        c.Erase("enabled");
}

void StripObject(Node& o, int depth);

void StripObjects(Node* list, int depth) {
    // Accepts null, so callers can pass the result of Find directly.
    if (!list || list->open != '[') return;
    for (Member& m : list->members) StripObject(*m.value, depth + 1);
}

void StripObject(Node& o, int depth) {
    if (o.open != '{' || depth > kMaxDepth) return;
    // A copy's keys change its template's root: none of them is a default there.
    if (o.Find("template")) return;
    // Compares parsed values, not spelling, so a position of [0.0, 0, 0] is dropped as well.
    const auto is = [&](const char* key, const char* text) {
        const Node* v = o.Find(key);
        if (v && !HasComments(*v) && AsJson(*v) == nlohmann::json::parse(text)) o.Erase(key);
    };
    is("tag", "\"Untagged\"");
    is("layer", "0");
    is("active", "true");
    is("position", "[0, 0, 0]");
    is("rotation", "[0, 0, 0]");
    is("scale", "[1, 1, 1]");
    // The name goes when it repeats the id, or when it is "Object" and there is no id. With an id
    // of "door", the name "Object" stays.
    const Node* id = o.Find("id");
    const Node* name = o.Find("name");
    // Erasing frees the name's node: one test, then at most one erase.
    if (name && !name->open && id && !id->open && AsJson(*name) == AsJson(*id))
        o.Erase("name");
    else if (name && !name->open && !id && AsJson(*name) == "Object")
        o.Erase("name");
    if (Node* components = o.Find("components"); components && components->open == '[')
        for (Member& m : components->members)
            if (m.value->open == '{') StripComponent(*m.value);
    StripObjects(o.Find("children"), depth);
}

}  // namespace

// Gives nullopt with error set when the text does not parse; otherwise error is left alone. The
// result ends in a newline and uses plain newlines between the lines it lays out.
std::optional<std::string> FormatSceneText(std::string_view text, bool stripDefaults,
                                           std::string& error) {
    std::vector<std::string> before, after;
    std::unique_ptr<Node> root;
    Parser parser(text);
    if (!parser.Document(before, root, after, error)) return std::nullopt;
    if (stripDefaults && root->open == '{') {
        // Stripping covers a list under "objects" and a single object under "object"; other keys
        // of the root are printed without being stripped.
        StripObjects(root->Find("objects"), 0);
        if (Node* object = root->Find("object")) StripObject(*object, 0);
    }
    std::string out;
    for (const std::string& c : before) Comment(c, 0, out);
    Print(*root, 0, "", "", out);
    for (const std::string& c : after) Comment(c, 0, out);
    return out;
}

}  // namespace app
