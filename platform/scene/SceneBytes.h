#pragma once
// The byte level of the compiled scenes (CompiledScenes): a writer that appends plain values
// and a reader that refuses to run past its end, and the hash both the file's checksum and
// its source digests use. Internal to the scene layer.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::scene_bytes {

// A 64-bit hash over bytes, eight at a time; not cryptographic, only a change detector.
class Hasher {
public:
    void Add(std::span<const unsigned char> bytes);
    void Add(std::string_view text) {
        Add(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
        AddNumber(text.size());  // "ab","c" and "a","bc" differ
    }
    void AddNumber(uint64_t v);
    uint64_t Value() const;

private:
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

class ByteWriter {
public:
    template <class T>
    void Put(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof v);
        std::memcpy(bytes_.data() + at, &v, sizeof v);
    }
    void PutString(std::string_view s) {
        Put<uint32_t>(static_cast<uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    std::vector<unsigned char>& Bytes() { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

// Every read checks the room left; after the first short one all reads fail and Ok() is false.
class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    template <class T>
    bool Get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!ok_ || bytes_.size() - at_ < sizeof v) return ok_ = false;
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool GetString(std::string& s) {
        uint32_t n = 0;
        if (!Get(n)) return false;
        if (bytes_.size() - at_ < n) return ok_ = false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return true;
    }
    // A count of items that each take at least `minBytes`: more than the bytes left is a lie.
    bool GetCount(uint32_t& n, size_t minBytes = 1) {
        if (!Get(n)) return false;
        if (n > (bytes_.size() - at_) / (minBytes ? minBytes : 1)) return ok_ = false;
        return true;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const unsigned char> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace platform::scene_bytes
