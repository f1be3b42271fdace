/*
 * Keeps preferences in one ordered map from key to a value that is an int, a float or a string.
 * The typed setters go through Store and the typed getters through Find, which also checks the
 * type held. A key has one value whatever its type, so writing it as another type replaces the old
 * one.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

#include <utility>

namespace platform {

template <typename T>
const T* MemoryPreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    // Null for a missing key and also for another type: after SetInt("a", 3), GetFloat("a", 1.5f)
    // returns 1.5, with no conversion.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void MemoryPreferenceStore::Store(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return std::string(value ? std::string_view(*value) : defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    Store(key, value);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    Store(key, value);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    // Copies the text, since the caller's view may not outlive the call.
    Store(key, std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

}  // namespace platform
