#pragma once
// A checksum of a world's state, for telling whether a replayed session is where its
// recording was: every object's name, active flag and local transform, depth-first over the
// roots in order, bit for bit. A stable 64-bit FNV-1a: the same state gives the same digest
// on every machine and build.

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
    void Add(uint64_t value) { Add(&value, sizeof value); }
    void Add(float value) { Add(&value, sizeof value); }
    uint64_t Value() const { return hash_; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Adds the world's objects to `digest`. Allocates nothing.
void AddWorldObjects(const World& world, Digest& digest);

}  // namespace platform
