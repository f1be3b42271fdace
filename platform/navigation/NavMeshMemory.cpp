/*
 * Supplies the allocation functions that Install hands to Recast and Detour. Recast's requests
 * advance through a list of chunks while a BuildScope is alive and go to the plain heap otherwise,
 * and the free function tells the two apart by address. Detour's blocks carry their size class in
 * a header, which leads them back to the right free list. Install has to come before either
 * library allocates, as a block must be freed by the functions that match its allocation. The
 * state is process-wide and has no lock, so callers must not overlap across threads.
 */
#include "platform/navigation/NavMeshMemory.h"

#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform::navmemory {

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kChunkBytes = size_t(1) << 20;

// --- Recast: bump chunks, reset after each build ------------------------------------------

struct Chunk {
    char* data;
    size_t size;
    size_t used;
};
struct Arena {
    std::vector<Chunk> chunks;
    size_t current = 0;
    int scopes = 0;
};
Arena& TheArena() {
    static auto* arena = new Arena();  // never destroyed: meshes may outlive statics
    return *arena;
}

void* ArenaAlloc(size_t size, rcAllocHint) {
    Arena& a = TheArena();
    if (a.scopes == 0) return std::malloc(size ? size : 1);  // outside a build: plain heap
    // Rounds up to a multiple of 16, so 20 becomes 32 and the next block starts aligned.
    size = (size + kAlign - 1) / kAlign * kAlign;
    // `current` only moves forward within a build; room left in a chunk it has passed stays unused
    // until the reset.
    for (; a.current < a.chunks.size(); ++a.current) {
        Chunk& c = a.chunks[a.current];
        if (c.size - c.used >= size) {
            void* p = c.data + c.used;
            c.used += size;
            return p;
        }
    }
    // A request above 1 MiB gets a chunk of its own size, which is kept for later builds like the
    // others.
    const size_t bytes = std::max(kChunkBytes, size);
    char* data = static_cast<char*>(std::aligned_alloc(kAlign, bytes));
    if (!data) return nullptr;
    a.chunks.push_back({data, bytes, size});
    a.current = a.chunks.size() - 1;
    return data;
}

bool InArena(const void* p) {
    for (const Chunk& c : TheArena().chunks)
        if (p >= c.data && p < c.data + c.size) return true;
    return false;
}

void ArenaFree(void* p) {
    if (p && !InArena(p)) std::free(p);  // chunk memory goes back at the end of the build
}

// --- Detour: free lists by power-of-two size ----------------------------------------------

constexpr int kClasses = 40;
// The alignment pads the header to 16 bytes, so the block behind it stays aligned to 16.
struct alignas(kAlign) Header {
    uint32_t sizeClass;
};
struct Pool {
    std::vector<void*> free[kClasses];  // blocks without their header
    int live[kClasses] = {};
};
Pool& ThePool() {
    static auto* pool = new Pool();
    return *pool;
}

// Finds the exponent of the smallest power of two that fits: 64 bytes give 6, 100 bytes give 7
// (128).
int ClassOf(size_t size) {
    int c = 6;  // 64 bytes at least
    while ((size_t(1) << c) < size && c < kClasses - 1) ++c;
    return c;
}

void* BlockOf(int sizeClass) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (size_t(1) << sizeClass)));
    if (!h) return nullptr;
    h->sizeClass = static_cast<uint32_t>(sizeClass);
    return h + 1;
}

void* PoolAlloc(size_t size, dtAllocHint) {
    Pool& pool = ThePool();
    const int c = ClassOf(size);
    void* p;
    if (!pool.free[c].empty()) {
        p = pool.free[c].back();
        pool.free[c].pop_back();
    } else {
        p = BlockOf(c);
        if (!p) return nullptr;
    }
    ++pool.live[c];
    return p;
}

void PoolFree(void* p) {
    if (!p) return;
    const auto* h = static_cast<Header*>(p) - 1;
    Pool& pool = ThePool();
    const int c = static_cast<int>(h->sizeClass);
    --pool.live[c];
    // The block is kept for the next request of its class and not returned to malloc.
    pool.free[c].push_back(p);
}

}  // namespace

void Install() {
    static const bool installed = [] {
        rcAllocSetCustom(&ArenaAlloc, &ArenaFree);
        dtAllocSetCustom(&PoolAlloc, &PoolFree);
        Pool& pool = ThePool();
        // Room for 64 pointers per list, so that freeing blocks does not itself allocate until a
        // list outgrows it.
        for (auto& list : pool.free) list.reserve(64);
        return true;
    }();
    (void)installed;
}

BuildScope::BuildScope() {
    ++TheArena().scopes;
}

BuildScope::~BuildScope() {
    Arena& a = TheArena();
    // Scopes may nest; only the end of the outermost one resets the chunks. Anything Recast
    // allocated from them is invalid from then on.
    if (--a.scopes > 0) return;
    for (Chunk& c : a.chunks) c.used = 0;
    a.current = 0;
}

void KeepSpareBlocks(int spare) {
    Pool& pool = ThePool();
    for (int c = 0; c < kClasses; ++c) {
        // Only classes with blocks handed out count as in use. With `spare` 2 and live blocks only
        // in class 10, classes 10 and 11 are filled up to two free blocks each.
        if (pool.live[c] == 0) continue;
        // A neighbouring size too: a rebuilt tile may cross into the next class.
        for (int k = c; k <= std::min(c + 1, kClasses - 1); ++k)
            while (static_cast<int>(pool.free[k].size()) < spare)
                if (void* p = BlockOf(k))
                    pool.free[k].push_back(p);
                else
                    return;
    }
}

}  // namespace platform::navmemory
