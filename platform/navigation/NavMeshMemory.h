#pragma once
// Recast's and Detour's memory. A tile build's working data (heightfields, contours, the
// polygon mesh) comes from chunks kept for the life of the process and reset after each
// build; tile data and Detour's own objects come from free lists by power-of-two size. Once
// the mesh of a scene has been built, rebuilding a tile of it takes nothing from malloc.

#include <cstddef>

namespace platform::navmemory {

// Routes Recast's and Detour's allocations here (once per process; later calls do nothing).
void Install();

// While one is alive, Recast allocates from the chunks; they are reset when the last goes.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Keeps at least `spare` free blocks of every size Detour has in use, so that a tile rebuilt
// larger than the one it replaces still finds one.
void KeepSpareBlocks(int spare);

}  // namespace platform::navmemory
