// SQLite's memory comes from the engine's block pool (platform/system/BlockPool.h): the
// statements the preference store steps in play (a setting read, a progress write) reuse
// the blocks earlier ones freed instead of going to malloc each time. Set before main, as
// SQLite takes a memory allocator only before its first use in the process.

#include <sqlite3.h>

#include "platform/system/BlockPool.h"

namespace platform {
namespace {

#ifndef __EMSCRIPTEN__
int Size(void* p) {
    return static_cast<int>(blockpool::UsableSize(p));
}

int Roundup(int n) {
    return static_cast<int>(blockpool::RoundUp(static_cast<size_t>(n)));
}

const sqlite3_mem_methods kPooled = {
    [](int n) { return blockpool::Allocate(static_cast<size_t>(n)); },
    [](void* p) { blockpool::Free(p); },
    [](void* p, int n) { return blockpool::Reallocate(p, static_cast<size_t>(n)); },
    Size,
    Roundup,
    [](void*) { return SQLITE_OK; },
    [](void*) {},
    nullptr,
};

[[maybe_unused]] const bool kInstalled =
    sqlite3_config(SQLITE_CONFIG_MALLOC, &kPooled) == SQLITE_OK;
#endif

}  // namespace
}  // namespace platform
