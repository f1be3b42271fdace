/*
 * Looks up baked tile data by a 64-bit key in a memory-mapped file, and writes such files. The
 * first Find maps and checks the file, then each lookup is a binary search in its index. To bake,
 * Record(true) makes Find fail so that callers build their tiles, Keep gathers the results in
 * memory and Write saves them. All of this state is process-wide and has no lock.
 */
#include "platform/navigation/NavTileCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace platform::navcache {

namespace {

// The file: a header, then `count` index entries sorted by key, then the tiles' bytes.
constexpr char kMagic[8] = {'T', 'B', 'N', 'A', 'V', 'C', '1', '\n'};
// Written and read as raw memory, so layout and byte order are part of the format. Its 16 bytes
// keep the entries behind it aligned to 8.
struct Header {
    char magic[8];
    uint64_t count;
};
struct Entry {
    uint64_t key;
    uint64_t offset;  // from the start of the file
    uint64_t size;
};

struct Mapped {
    std::filesystem::path file;  // empty: DefaultFile()
    bool tried = false;
    const unsigned char* base = nullptr;
    size_t size = 0;
    const Entry* entries = nullptr;
    size_t count = 0;
};

Mapped& File() {
    static Mapped mapped;
    return mapped;
}

// Fills in the mapping only once all checks have passed. After a failure the count stays 0 and
// lookups find nothing.
void Map() {
    Mapped& m = File();
    if (m.tried) return;
    // Set before the attempt, so a missing or rejected file is not opened again at each lookup;
    // UseFile resets it.
    m.tried = true;
    const std::filesystem::path file = m.file.empty() ? DefaultFile() : m.file;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Header))) {
        ::close(fd);
        return;
    }
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return;
    const auto* base = static_cast<const unsigned char*>(p);
    Header h;
    std::memcpy(&h, base, sizeof h);
    const size_t size = static_cast<size_t>(st.st_size);
    // A file of another format or cut short is no cache at all.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
        h.count > (size - sizeof(Header)) / sizeof(Entry)) {
        ::munmap(p, size);
        return;
    }
    const auto* entries = reinterpret_cast<const Entry*>(base + sizeof(Header));
    // Comparing the size with what remains after the offset avoids the sum of the two, which could
    // wrap around.
    for (size_t i = 0; i < h.count; ++i)
        if (entries[i].offset > size || entries[i].size > size - entries[i].offset) {
            ::munmap(p, size);
            return;
        }
    m.base = base;
    m.size = size;
    m.entries = entries;
    m.count = static_cast<size_t>(h.count);
}

bool gRecording = false;
int gHits = 0, gMisses = 0;

// An ordered map, because Write stores the index in iteration order and Find's binary search needs
// it sorted by key.
std::map<uint64_t, std::vector<unsigned char>>& Kept() {
    static std::map<uint64_t, std::vector<unsigned char>> kept;
    return kept;
}

}  // namespace

// Next to the executable, or in the working directory when the link cannot be read.
std::filesystem::path DefaultFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("navigation.cache") : exe.parent_path() / "navigation.cache";
}

void UseFile(std::filesystem::path file) {
    Mapped& m = File();
    // Ends the life of every span Find has returned from the old file. It must precede the reset,
    // which forgets the address and size.
    if (m.base) ::munmap(const_cast<unsigned char*>(m.base), m.size);
    m = Mapped{};
    m.file = std::move(file);
}

// On a hit `data` points into the mapping, without a copy; otherwise it is left untouched. Hits
// are counted here, misses only through CountMiss.
bool Find(uint64_t key, std::span<const unsigned char>& data) {
    if (gRecording) return false;
    Map();
    const Mapped& m = File();
    const Entry* end = m.entries + m.count;
    const Entry* e =
        std::lower_bound(m.entries, end, key, [](const Entry& a, uint64_t k) { return a.key < k; });
    if (e == end || e->key != key) return false;
    ++gHits;
    data = {m.base + e->offset, static_cast<size_t>(e->size)};
    return true;
}

void Record(bool on) {
    gRecording = on;
}

void Keep(uint64_t key, const unsigned char* data, size_t size) {
    // Copies the bytes, so the caller may free its own. A key kept twice holds the later data.
    if (gRecording) Kept()[key].assign(data, data + size);
}

bool Write(const std::filesystem::path& file, std::string* error) {
    std::map<uint64_t, std::vector<unsigned char>> all = Kept();
    // The tiles go to a side file that is renamed at the end, so a failed write leaves an existing
    // cache as it was.
    const std::filesystem::path part = file.string() + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    Header h;
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.count = all.size();
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    // The data starts behind the whole index. Two tiles of 100 and 50 bytes give 16 + 2 * 24 = 64,
    // so their offsets are 64 and 164.
    uint64_t offset = sizeof(Header) + all.size() * sizeof(Entry);
    for (const auto& [key, bytes] : all) {
        const Entry e{key, offset, bytes.size()};
        out.write(reinterpret_cast<const char*>(&e), sizeof e);
        offset += bytes.size();
    }
    for (const auto& [key, bytes] : all)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees errors that appear only then, as
    // well as a failed open.
    out.close();
    std::error_code ec;
    if (out.fail()) {
        if (error) *error = part.string() + ": cannot write the baked tiles";
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        if (error) *error = file.string() + ": cannot write the baked tiles: " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

int Hits() {
    return gHits;
}

int Misses() {
    return gMisses;
}

void CountMiss() {
    ++gMisses;
}

}  // namespace platform::navcache
