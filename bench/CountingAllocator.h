#pragma once
// Replaces every global operator new and delete of the program with one that counts: plain,
// array, aligned, nothrow and sized forms. Include it from exactly one source file of a
// benchmark program (the replacements are ordinary definitions, one per program).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace bench {

struct AllocationCounts {
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    uint64_t frees = 0;
};

namespace detail {
inline std::atomic<uint64_t> allocations{0};
inline std::atomic<uint64_t> bytes{0};
inline std::atomic<uint64_t> frees{0};
inline std::atomic<bool> tracing{false};
}  // namespace detail

// The totals since the program started.
inline AllocationCounts CountedAllocations() {
    return {detail::allocations.load(std::memory_order_relaxed),
            detail::bytes.load(std::memory_order_relaxed),
            detail::frees.load(std::memory_order_relaxed)};
}

// The counts from `before` up to now.
inline AllocationCounts AllocationsSince(const AllocationCounts& before) {
    const AllocationCounts now = CountedAllocations();
    return {now.allocations - before.allocations, now.bytes - before.bytes,
            now.frees - before.frees};
}

// While on, every allocation also calls AllocatedWhileMeasuring, where a debugger can stop.
inline void TraceAllocations(bool on) {
    detail::tracing.store(on, std::memory_order_relaxed);
}

}  // namespace bench

// A breakpoint here stops at every allocation made while tracing, with its call path.
extern "C" __attribute__((noinline)) void AllocatedWhileMeasuring(std::size_t size) {
    asm volatile("" : : "r"(size) : "memory");
}

namespace bench::detail {

inline void* Allocate(std::size_t size, std::size_t alignment) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
    if (tracing.load(std::memory_order_relaxed)) AllocatedWhileMeasuring(size);
    if (size == 0) size = 1;  // every new returns a distinct pointer
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

inline void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    if (void* p = Allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

inline void Free(void* p) noexcept {
    if (!p) return;
    frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

constexpr std::size_t kDefault = alignof(std::max_align_t);
inline std::size_t A(std::align_val_t a) {
    return static_cast<std::size_t>(a);
}

}  // namespace bench::detail

void* operator new(std::size_t n) {
    return bench::detail::AllocateOrThrow(n, bench::detail::kDefault);
}
void* operator new[](std::size_t n) {
    return bench::detail::AllocateOrThrow(n, bench::detail::kDefault);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return bench::detail::AllocateOrThrow(n, bench::detail::A(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return bench::detail::AllocateOrThrow(n, bench::detail::A(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return bench::detail::Allocate(n, bench::detail::kDefault);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return bench::detail::Allocate(n, bench::detail::kDefault);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return bench::detail::Allocate(n, bench::detail::A(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return bench::detail::Allocate(n, bench::detail::A(a));
}

void operator delete(void* p) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p) noexcept {
    bench::detail::Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    bench::detail::Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    bench::detail::Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    bench::detail::Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    bench::detail::Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::detail::Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::detail::Free(p);
}

namespace bench {

// The replaced operators must be the ones in use, or every count reads zero.
inline bool CountingAllocatorInUse() {
    const uint64_t before = CountedAllocations().allocations;
    auto plain = std::make_unique<int>(1);
    auto array = std::make_unique<int[]>(4);
    struct alignas(64) Wide {
        char bytes[64];
    };
    auto aligned = std::make_unique<Wide>();
    benchmark::DoNotOptimize(plain.get());
    benchmark::DoNotOptimize(array.get());
    benchmark::DoNotOptimize(aligned.get());
    return CountedAllocations().allocations - before == 3;
}

}  // namespace bench
