/*
 * Fills C++ records from a JSON document, guided by field descriptions instead of code for each
 * type. Fill parses the text, then a Filler walks description and document side by side: Record
 * looks up fields by name and hands them to Value, which writes scalars itself and goes down into
 * lists and nested records by recursion. The path to the current value travels along for error
 * messages. The first mismatch stops the walk, and what was written before it stays written.
 */
#include "platform/json/JsonRecords.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json/BoundedJson.h"

namespace platform {

namespace {

using nlohmann::json;

// The parser holds 1.0 as number_float, so it too is called fractional. Signed and unsigned
// integers both end in the default.
const char* Describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
            return "a fractional number";
        default:
            return "an integer";
    }
}

// A short, one-line quote of document text for an error message.
std::string Excerpt(const std::string& text) {
    std::string out = text.substr(0, 40);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

class Filler {
public:
    explicit Filler(std::string* error) : error_(error) {}

    // record must point at an object of the type that info describes, since field addresses are
    // taken from it unchecked. The loop goes over the described fields, not the document's keys,
    // so unknown keys are ignored.
    bool Record(const json& j, const RecordInfo& info, void* record, const std::string& where) {
        if (!j.is_object()) return Fail(where, "expected an object (" + info.name + ")", j);
        for (const FieldInfo& field : info.fields) {
            auto it = j.find(field.name);
            if (it == j.end()) continue;  // absent: the field keeps its value
            // A field x at the top is reported as "x"; the same field inside the third element of
            // items is "items[2].x".
            const std::string at = where.empty() ? field.name : where + "." + field.name;
            if (!Value(*it, *field.type, field.address(record), at)) return false;
        }
        return true;
    }

private:
    // p is the storage to fill and must really be of the type that type.kind names, because the
    // casts below rely on it.
    bool Value(const json& j, const FieldType& type, void* p, const std::string& where) {
        switch (type.kind) {
            case FieldKind::Int: {
                long long v = 0;
                // Integer fails for two reasons, told apart by how the number is held: 3000000000
                // is an integer out of range, while 2.5 and 1.0 are no integers at all.
                if (!Integer(j, v))
                    return Fail(
                        where,
                        j.is_number_integer() ? "integer out of int range" : "expected an integer",
                        j);
                *static_cast<int*>(p) = static_cast<int>(v);
                return true;
            }
            case FieldKind::Float: {
                // Integers are accepted for a float field as well, so 3 reads as 3.0.
                if (!j.is_number()) return Fail(where, "expected a number", j);
                const double d = j.get<double>();
                // Refused before the cast, since converting a double such as 1e39 that a float
                // cannot hold is undefined.
                if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38)
                    return Fail(where, "number out of float range", j);
                *static_cast<float*>(p) = static_cast<float>(d);
                return true;
            }
            case FieldKind::Bool:
                if (!j.is_boolean()) return Fail(where, "expected a boolean", j);
                *static_cast<bool*>(p) = j.get<bool>();
                return true;
            case FieldKind::String:
                if (!j.is_string()) return Fail(where, "expected a string", j);
                *static_cast<std::string*>(p) = j.get_ref<const std::string&>();
                return true;
            case FieldKind::Enum:
                return Enum(j, type, p, where);
            case FieldKind::List: {
                if (!j.is_array())
                    return Fail(where, "expected an array (" + type.typeName + ")", j);
                // Emptied first, so every element starts from its own defaults.
                type.listResize(p, 0);
                // The list gets its full size before listAt is asked for an element. An empty
                // array leaves it empty.
                type.listResize(p, j.size());
                for (size_t i = 0; i < j.size(); ++i)
                    if (!Value(j[i], *type.element, type.listAt(p, i),
                               where + "[" + std::to_string(i) + "]"))
                        return false;
                return true;
            }
            case FieldKind::Record:
                // Each step down here or into a list uses up one level of the document's nesting,
                // so the depth limit of ParseBounded also bounds this recursion.
                return Record(j, *type.record(), p, where);
            default:
                return Fail(where, type.typeName + " cannot be read from a document", j);
        }
    }

    static bool Integer(const json& j, long long& out) {
        if (j.is_number_unsigned()) {
            // Compared as unsigned before converting: 18446744073709551615 would become -1 as a
            // long long and then pass as an int.
            if (j.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX))
                return false;
            out = static_cast<long long>(j.get<unsigned long long>());
            return true;
        }
        if (!j.is_number_integer()) return false;
        out = j.get<long long>();
        // out has been written even when this is false, so callers use it only after true.
        return out >= INT_MIN && out <= INT_MAX;
    }

    bool Enum(const json& j, const FieldType& type, void* p, const std::string& where) {
        long long code = 0;
        // An integer is stored as given; only names are looked up in enumValues, by exact match.
        if (Integer(j, code)) {
            type.setInt(p, static_cast<int>(code));
            return true;
        }
        if (j.is_string()) {
            const std::string& name = j.get_ref<const std::string&>();
            for (const EnumValue& v : type.enumValues)
                if (name == v.name) {
                    type.setInt(p, v.value);
                    return true;
                }
            // Appended, not "literal" + string: GCC 12 at -O3 misreads that insert at the
            // front as an overlapping copy (-Wrestrict).
            std::string what(1, '"');
            what += Excerpt(name);
            what += "\" names no value";
            return Fail(where, what, j);
        }
        return Fail(where, "expected an integer code or a value name", j);
    }

    // Always returns false, so a caller can report and give up in one statement. An empty path
    // stands for the document itself. A null error_ drops the message, not the failure.
    bool Fail(const std::string& where, const std::string& what, const json& j) {
        if (error_)
            *error_ = (where.empty() ? std::string("document") : where) + ": " + what + ", got " +
                      Describe(j);
        return false;
    }

    std::string* error_;
};

}  // namespace

bool JsonRecords::Fill(std::string_view text, const RecordInfo& info, void* record,
                       std::string* error) {
    json doc;
    JsonError parse;
    // ParseBounded's defaults apply: comments are a syntax error, and repeated keys are not looked
    // for, unlike in ParseDataFile.
    if (!ParseBounded(text, doc, parse)) {
        if (error) *error = "document: " + parse.Message();
        return false;
    }
    try {
        return Filler(error).Record(doc, info, record, "");
    } catch (const std::exception& e) {  // allocation failure on a huge list
        if (error) *error = std::string("document could not be read: ") + e.what();
        return false;
    }
}

}  // namespace platform
