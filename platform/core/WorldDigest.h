#pragma once
// A checksum of a world's state, for telling whether a replayed session is where its
// recording was: every object's name, active flag and local transform, depth-first over the
// roots in order, bit for bit. A stable 64-bit hash in the manner of FNV-1a, over words: the
// same state gives the same digest on every machine and build.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class World;
class SceneObject;

class Digest {
public:
    void Add(std::string_view bytes);
    void Add(const void* data, size_t size);
    void Add(uint64_t value) { Mix(value); }
    void Add(float value) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof value);
        __builtin_memcpy(&bits, &value, sizeof bits);
        Mix(bits);
    }
    uint64_t Value() const { return hash_; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    // A word at a time: a replay digests thousands of objects once a second. Each step is a
    // bijection of the hash, so any one difference in the input always shows in the digest;
    // the shift carries a word's high bits down, which the multiply alone never does.
    void Mix(uint64_t word) {
        hash_ = (hash_ ^ word) * 0x100000001b3ull;
        hash_ ^= hash_ >> 29;
    }
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Adds the world's objects to `digest`. Allocates nothing.
void AddWorldObjects(const World& world, Digest& digest);

}  // namespace platform
