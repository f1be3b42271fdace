#pragma once
// Counts every heap allocation of the program at malloc: malloc, calloc, realloc, the aligned
// forms and free are replaced by ones that count and call glibc's own. The executable's
// definitions win over libc's for every shared library too, so Bullet's, SQLite's and the C++
// runtime's allocations (operator new ends in malloc) are all counted. Only the thread that
// turned counting on is counted: the frame's thread, not the file host's server threads.
// Include it from exactly one source file of a benchmark program.

#include <malloc.h>

#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace bench {

struct MallocCounts {
    uint64_t allocations = 0;  // malloc, calloc, realloc to a new block, aligned allocations
    uint64_t bytes = 0;
    uint64_t frees = 0;
};

namespace mallocdetail {
inline thread_local bool counting = false;
inline thread_local MallocCounts counts;
inline thread_local bool tracing = false;
}  // namespace mallocdetail

// Counting on or off for the calling thread.
inline void CountMallocs(bool on) {
    mallocdetail::counting = on;
}
// While on (and counting), every counted allocation calls MallocWhileMeasuring.
inline void TraceMallocs(bool on) {
    mallocdetail::tracing = on;
}
inline MallocCounts MallocTotals() {
    return mallocdetail::counts;
}

}  // namespace bench

// A breakpoint here stops at every allocation made while tracing, with its call path.
extern "C" __attribute__((noinline)) void MallocWhileMeasuring(size_t size) {
    asm volatile("" : : "r"(size) : "memory");
}

namespace bench::mallocdetail {
inline void Counted(size_t size) {
    if (!counting) return;
    ++counts.allocations;
    counts.bytes += size;
    if (tracing) MallocWhileMeasuring(size);
}
}  // namespace bench::mallocdetail

extern "C" {
void* malloc(size_t size) {
    bench::mallocdetail::Counted(size);
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    bench::mallocdetail::Counted(n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    // Growing in place is no new block, but glibc cannot tell us; every realloc counts.
    bench::mallocdetail::Counted(size);
    return __libc_realloc(p, size);
}
void free(void* p) {
    if (p && bench::mallocdetail::counting) ++bench::mallocdetail::counts.frees;
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    bench::mallocdetail::Counted(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    bench::mallocdetail::Counted(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    bench::mallocdetail::Counted(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    bench::mallocdetail::Counted(size);
    return __libc_memalign(4096, size);
}
}
