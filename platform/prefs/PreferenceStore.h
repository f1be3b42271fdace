#pragma once

#include <string>
#include <string_view>

namespace platform {

// Persistent key-value store of ints, floats and strings: where settings and progress live.
//
// A key holds one value of one type. Writing a key with another type replaces the old value.
// A read returns the caller's default when the key is absent or holds another type (GetInt on a
// key last written with SetFloat returns the default). Keys are compared byte for byte.
//
// Every Set and DeleteKey takes effect at once: there is no save or flush step.
// No call throws. When the storage fails, a read returns the default, a write is dropped or
// kept in memory to be written later, and the implementation writes a line to standard error
// (each implementation's header says exactly what and when). Values are never logged; keys
// may be.
//
// Not thread-safe: use it from the main loop.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The stored int, or defaultValue when the key is absent or holds another type.
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    // The stored float bit for bit (a stored NaN may come back as another NaN), or defaultValue.
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    // The stored bytes (embedded NULs kept), or defaultValue. The only read that allocates.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // True when the key holds a value of any type.
    virtual bool HasKey(std::string_view key) const = 0;
    // Removes the key; removing an absent key does nothing.
    virtual void DeleteKey(std::string_view key) = 0;

    // False only when every answer is the file's as it lies on disk: no write waits in
    // memory. One who compares the store with its file may then skip asking again while the
    // file has not changed.
    virtual bool MayDifferFromFile() const { return true; }
};

}  // namespace platform
