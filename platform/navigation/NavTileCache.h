#pragma once
// Baked navigation tiles. A tile's Detour data depends only on what it is built from (the
// ground and obstacles reaching it, the grid, the agent), so a tile built once can be looked
// up by a key over all of that instead of rasterizing it again. The packaged scenes' tiles are
// baked at build time (`tillbrook bake-navigation`) into a file beside the executable; a tile
// missing from it, or an input that changed since, is simply built. Tiles answer the same
// either way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform::navcache {

// The file the executable reads its baked tiles from: navigation.cache beside it.
std::filesystem::path DefaultFile();

// Reads the baked tiles from `file` from now on (DefaultFile until then).
void UseFile(std::filesystem::path file);

// True with the baked data of the tile with `key` (empty: the tile has no polygons); false
// when it was not baked. The file is mapped on the first call (read-only, never copied
// whole).
bool Find(uint64_t key, std::span<const unsigned char>& data);

// While on, nothing is taken from the file and every tile built is kept, to be written by
// Write: a bake starts from nothing.
void Record(bool on);
void Keep(uint64_t key, const unsigned char* data, size_t size);
// The tiles kept, sorted by key. False with a one-line *error.
bool Write(const std::filesystem::path& file, std::string* error);

// Tiles taken from the cache and tiles built, this process.
int Hits();
int Misses();
void CountMiss();

}  // namespace platform::navcache
