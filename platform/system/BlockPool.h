#pragma once
// A process-wide heap of free lists by power-of-two size, for the libraries that let a
// program give them their memory (Bullet, curl): a block freed goes back on its list and
// the next allocation of its size takes it, so the collision pairs, contact manifolds and
// transfers that come and go in play stop reaching malloc once their peak has been seen.
// Reserve pre-sizes the lists up front. A list that runs dry takes a slab of blocks from
// malloc at once. Blocks are never handed back to malloc. Safe from any thread.

#include <cstddef>

namespace platform::blockpool {

// A block of at least `size` bytes, 16-byte aligned; null when malloc has none.
void* Allocate(size_t size);
// Zeroed, as calloc.
void* AllocateZeroed(size_t count, size_t size);
// As realloc: the contents kept up to the smaller size; null keeps `p` untouched.
void* Reallocate(void* p, size_t size);
void Free(void* p);
// The bytes a block from this pool can hold, and the size a request of `size` gets.
size_t UsableSize(const void* p);
size_t RoundUp(size_t size);

// Puts `count` free blocks on every list from `smallest` to `largest` bytes that has fewer.
void Reserve(size_t smallest, size_t largest, int count);

// Blocks taken from malloc so far (tests).
size_t BlocksMade();

}  // namespace platform::blockpool
