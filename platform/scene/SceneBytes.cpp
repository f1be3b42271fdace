/*
 * Folds bytes and numbers into one running 64-bit state, so the order of calls and how the data is
 * split between them affect the result.
 */
#include "platform/scene/SceneBytes.h"

namespace platform::scene_bytes {

namespace {
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}
}  // namespace

void Hasher::Add(std::span<const unsigned char> bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h_ = Mix(h_, word);
    }
    // At most 7 bytes remain, so on a little-endian machine their count has the top byte to itself
    // and trailing zeros still change the hash.
    uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h_ = Mix(h_, tail ^ (uint64_t{bytes.size() - i} << 56));
}

void Hasher::AddNumber(uint64_t v) {
    h_ = Mix(h_, v);
}

uint64_t Hasher::Value() const {
    return Mix(h_, 0x5851F42D4C957F2Dull);
}

}  // namespace platform::scene_bytes
