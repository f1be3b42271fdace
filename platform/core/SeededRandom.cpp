/*
 * Keeps one process-wide seed with a generation count. Each stream compares that count on its next
 * Engine() call and, when it has moved, reseeds itself from the seed and its own salt.
 */
#include "platform/core/SeededRandom.h"

namespace platform {

namespace {
struct RunSeedState {
    bool picked = false;
    uint64_t seed = 0;
    uint64_t generation = 0;
};

RunSeedState& State() {
    static RunSeedState state;
    return state;
}

void PickIfNeeded() {
    RunSeedState& s = State();
    if (s.picked) return;
    std::random_device device;
    s.seed = (static_cast<uint64_t>(device()) << 32) | device();
    s.picked = true;
    // The first pick makes this 1, so a stream still at 0 is seeded on its first use.
    ++s.generation;
}
}  // namespace

uint64_t SeededRandom::RunSeed() {
    PickIfNeeded();
    return State().seed;
}

void SeededRandom::SetRunSeed(uint64_t seed) {
    RunSeedState& s = State();
    s.seed = seed;
    s.picked = true;
    ++s.generation;
}

uint64_t SeededRandom::Generation() {
    PickIfNeeded();
    return State().generation;
}

std::mt19937& RandomStream::Engine() {
    const uint64_t generation = SeededRandom::Generation();
    if (generation_ != generation) {
        const uint64_t seed = SeededRandom::RunSeed();
        std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                               salt_};
        engine_.seed(sequence);
        generation_ = generation;
    }
    return engine_;
}

void RandomStream::Seed(uint32_t seed) {
    engine_.seed(seed);
    // Asking for the generation makes a first pick happen now; a later one would move the count
    // and undo this seed.
    generation_ = SeededRandom::Generation();
}

}  // namespace platform
