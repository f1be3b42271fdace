#pragma once
// Filling reflected records (TB_RECORD) from JSON documents (downloaded configuration,
// packaged documents).
//
//     HalvoAdsData data;
//     if (platform::JsonRecords::FromJson(text, data, &error)) ...
//
// Keys match field names exactly (case-sensitive); a key that names no field is ignored; an
// absent key leaves the field as `out` had it (a default-constructed record: its default).
// Types: int fields take JSON integers in range, float fields any number, bool fields
// booleans, text fields strings, enumerations an integer code or the value's name, lists JSON
// arrays, nested records JSON objects. Anything else (a wrong type, a document that is not
// JSON or not an object, nesting deeper than kMaxJsonDepth (512) levels) fails the whole
// document: `out` is left untouched and `error` says where. Never throws.

#include <string>
#include <string_view>

#include "platform/core/Reflect.h"

namespace platform {

class JsonRecords {
public:
    template <class T>
    static bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
        T filled = out;
        if (!Fill(text, RecordInfoOf<T>(), &filled, error)) return false;
        out = std::move(filled);
        return true;
    }

    // The untyped form: fills `record`, described by `info`, in place (even on failure).
    static bool Fill(std::string_view text, const RecordInfo& info, void* record,
                     std::string* error);
};

}  // namespace platform
