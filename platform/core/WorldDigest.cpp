/*
 * Feeds a world's object tree into a running 64-bit hash. AddWorldObjects walks the roots and
 * AddObject recurses through their children, writing fields in a fixed order. Strings and child
 * lists are preceded by their length, so neighbouring fields cannot run together. Changing the
 * order or the fields changes every digest.
 */
#include "platform/core/WorldDigest.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/core/World.h"

namespace platform {

void Digest::Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);  // little-endian on every target we build
        Mix(word);
    }
    if (i < size) {
        uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, size - i);
        // At most 7 bytes remain, so the top byte is free for their count: "a" and "a\0" would
        // otherwise give the same word.
        Mix(tail ^ (uint64_t(size - i) << 56));
    }
}

void Digest::Add(std::string_view bytes) {
    Add(static_cast<uint64_t>(bytes.size()));
    Add(bytes.data(), bytes.size());
}

std::string Digest::Hex() const {
    return fmt::format("{:016x}", hash_);
}

namespace {

void AddObject(const SceneObject& o, Digest& d) {
    d.Add(o.Name());
    d.Add(static_cast<uint64_t>(o.ActiveSelf()));
    const Transform& t = o.GetTransform();
    const Vector3 p = t.LocalPosition(), s = t.LocalScale();
    const Quaternion r = t.LocalRotation();
    for (const float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) d.Add(f);
    d.Add(static_cast<uint64_t>(o.ChildCount()));
    for (size_t i = 0; i < o.ChildCount(); ++i) AddObject(*o.Child(i), d);
}

}  // namespace

void AddWorldObjects(const World& world, Digest& digest) {
    digest.Add(static_cast<uint64_t>(world.Roots().size()));
    for (const auto& root : world.Roots()) AddObject(*root, digest);
}

}  // namespace platform
