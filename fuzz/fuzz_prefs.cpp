// A preference file that is garbage, truncated or a hostile database: the store must open
// (moving an unreadable file aside), read and write without fault, and the file it leaves
// must open again as it is.
//
// TILLBROOK_FUZZ_QUIET=1 silences the store's lines on standard error (one per moved-aside
// file): libFuzzer then sends standard error to /dev/null and keeps its own output, and the
// sanitizers' reports, on a copy.
#include <stdlib.h>

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/prefs/SqlitePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

fs::path gFolder;

// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
// The summary goes where the sanitizers report, which stays open under -close_fd_mask.
void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_prefs: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

// Puts -close_fd_mask=2 first, so that a mask given on the command line still wins.
void QuietIfAsked(int* argc, char*** argv) {
    const char* quiet = std::getenv("TILLBROOK_FUZZ_QUIET");
    if (!quiet || std::string_view(quiet) != "1" || *argc < 1) return;
    static char flag[] = "-close_fd_mask=2";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

// Files the store moved aside: prefs.sqlite3.unreadable-* (with their side files).
int MovedAside() {
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(gFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".unreadable-") != std::string::npos) ++count;
    return count;
}

// Empties the folder: the database, its -wal, -shm and -journal files and every file moved
// aside, so that runs do not see each other and the folder does not fill up.
void ClearFolder() {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(gFolder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) fs::remove_all(entry, ec);
}

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
}

void Exercise(platform::SqlitePreferenceStore& store) {
    // Reads of each type, of keys a save may hold, before and after writes.
    (void)store.GetInt("Coins", 7);
    (void)store.GetFloat("Music", 0.5f);
    (void)store.GetString("PlayerName", "farmer");
    (void)store.HasKey("UnlockedLevels");
    store.SetInt("Coins", 42);
    store.SetFloat("Music", 0.25f);
    store.SetString("PlayerName", std::string_view("til\0brook", 9));
    store.DeleteKey("UnlockedLevels");
    (void)store.GetInt("Coins", 0);
    (void)store.GetFloat("Coins", 0);  // a key of another type reads as absent
    (void)store.GetString("PlayerName", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    QuietIfAsked(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "tillbrook-fuzz-prefs-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a temp folder can be made");
    gFolder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearFolder();
    {
        std::ofstream out(gFolder / platform::SqlitePreferenceStore::kFileName,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        Check(bool(out), "the input can be written");
    }
    {
        platform::SqlitePreferenceStore store(gFolder);
        // The folder is ours and writable: whatever the file held, the store has a database.
        Check(store.IsOpen(), "the store opens over any file");
        Exercise(store);
    }
    // What the store left behind is its own file now: it must be used in place.
    const int asideBefore = MovedAside();
    {
        platform::SqlitePreferenceStore again(gFolder);
        Check(again.IsOpen(), "the store opens its own file again");
        Check(MovedAside() == asideBefore, "the store's own file is not moved aside");
        Exercise(again);
    }
    ClearFolder();
    return 0;
}
