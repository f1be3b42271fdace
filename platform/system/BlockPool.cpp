#include "platform/system/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::blockpool {

namespace {

constexpr size_t kAlign = 16;
constexpr int kSmallestShift = 4;  // 16 bytes
constexpr int kClasses = 20;       // up to 8 MiB; larger blocks go straight to malloc
constexpr uint32_t kUnpooled = ~0u;

// In front of every block: its list (or kUnpooled with its size, for a big one).
struct alignas(kAlign) Header {
    uint32_t sizeClass;
    size_t bytes;  // usable bytes
};
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    FreeBlock* heads[kClasses] = {};
    int freeCount[kClasses] = {};
    size_t made = 0;
};
Pool& ThePool() {
    static auto* pool = new Pool();  // never destroyed: libraries free into it at exit
    return *pool;
}

size_t ClassBytes(int c) {
    return size_t(1) << (c + kSmallestShift);
}

int ClassOf(size_t size) {
    for (int c = 0; c < kClasses; ++c)
        if (size <= ClassBytes(c)) return c;
    return -1;
}

Header* HeaderOf(void* p) {
    return reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header));
}

// Blocks of a list come from malloc a slab at a time: a list that runs dry in play costs one
// allocation for many blocks. The sanitizer build takes one block at a time, so that a
// library writing past its block meets malloc's guard instead of its neighbour.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSlabBytes = 0;
#else
constexpr size_t kSlabBytes = 64 * 1024;
#endif
constexpr size_t kMostBlocksPerSlab = 256;

void Push(Pool& pool, int c, void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.heads[c];
    pool.heads[c] = b;
    ++pool.freeCount[c];
}

// A new block of class `c`, its header written, and the rest of its slab put on the list;
// the pool's lock held.
void* Make(Pool& pool, int c) {
    const size_t stride = sizeof(Header) + ClassBytes(c);
    const size_t count = std::clamp<size_t>(kSlabBytes / stride, 1, kMostBlocksPerSlab);
    auto* slab = static_cast<char*>(std::aligned_alloc(kAlign, stride * count));
    if (!slab) return nullptr;
    pool.made += count;
    for (size_t i = count; i-- > 0;) {
        auto* h = reinterpret_cast<Header*>(slab + i * stride);
        h->sizeClass = static_cast<uint32_t>(c);
        h->bytes = ClassBytes(c);
        if (i > 0) Push(pool, c, h + 1);
    }
    return reinterpret_cast<Header*>(slab) + 1;
}

}  // namespace

void* Allocate(size_t size) {
    const int c = ClassOf(size ? size : 1);
    Pool& pool = ThePool();
    if (c < 0) {
        const size_t bytes = (size + kAlign - 1) / kAlign * kAlign;
        auto* h = static_cast<Header*>(std::aligned_alloc(kAlign, sizeof(Header) + bytes));
        if (!h) return nullptr;
        h->sizeClass = kUnpooled;
        h->bytes = bytes;
        return h + 1;
    }
    std::lock_guard<std::mutex> guard(pool.lock);
    if (FreeBlock* b = pool.heads[c]) {
        pool.heads[c] = b->next;
        --pool.freeCount[c];
        return b;
    }
    return Make(pool, c);
}

void* AllocateZeroed(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = Allocate(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* Reallocate(void* p, size_t size) {
    if (!p) return Allocate(size);
    const size_t had = HeaderOf(p)->bytes;
    if (size <= had) return p;
    void* grown = Allocate(size);
    if (!grown) return nullptr;
    std::memcpy(grown, p, had);
    Free(p);
    return grown;
}

void Free(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    if (h->sizeClass == kUnpooled) {
        std::free(h);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    Push(pool, static_cast<int>(h->sizeClass), p);
}

size_t UsableSize(const void* p) {
    return HeaderOf(const_cast<void*>(p))->bytes;
}

size_t RoundUp(size_t size) {
    const int c = ClassOf(size ? size : 1);
    return c < 0 ? (size + kAlign - 1) / kAlign * kAlign : ClassBytes(c);
}

void Reserve(size_t smallest, size_t largest, int count) {
    const int first = ClassOf(smallest), last = ClassOf(largest);
    if (first < 0 || last < 0) return;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (int c = first; c <= last; ++c)
        while (pool.freeCount[c] < count) {
            void* b = Make(pool, c);
            if (!b) return;
            Push(pool, c, b);
        }
}

size_t BlocksMade() {
    std::lock_guard<std::mutex> guard(ThePool().lock);
    return ThePool().made;
}

}  // namespace platform::blockpool
