#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/prefs/PreferenceStore.h"

namespace platform {

// A PreferenceStore held in memory for the life of the object: for tests, tools, and the
// process-wide store until a persistent one is installed. Same semantics as the persistent
// store, and it never fails. A read costs a map lookup and no allocation (GetString allocates
// the returned string); writing a new key allocates its node.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

private:
    using Value = std::variant<int, float, std::string>;

    template <typename T>
    const T* Find(std::string_view key) const;
    void Store(std::string_view key, Value value);

    // std::less<> lets a string_view look up a key without building a std::string.
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace platform
