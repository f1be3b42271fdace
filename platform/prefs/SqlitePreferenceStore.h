#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The PreferenceStore kept on disk, in an SQLite database at <dataFolder>/prefs.sqlite3.
//
// Storage: WAL journal, one table prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value) with
// type 'int', 'float' or 'string' and one row per key. Ints are stored as integers, floats as
// reals (exact: every float is a double; a NaN is stored as NULL and reads back as a quiet NaN),
// strings as text of the given bytes. Another program may read the table while the game runs.
//
// Durability: SetInt, SetString and DeleteKey (progress: coins, unlocks, purchases, consent)
// are each their own transaction, committed and synced to the device before the call returns
// (synchronous=FULL), so they are visible to other connections at once and survive the game
// crashing or a power cut at any instant after the call returns.
//
// SetFloat (settings: the volume and sensitivity sliders, written every frame of a drag) is
// read back at once but reaches the file at most once per Options::floatWriteInterval: the
// first change after a quiet interval goes at once, later ones wait in memory for their turn,
// the next progress write (which takes them along) or the store's destruction. Those commits
// are not synced: the next progress write syncs them with it. So a crash can take the
// slider values still waiting (a drag's last value stays in memory until the next write or
// the destruction; Flush writes it), a power cut the settings changed since the last
// progress write. A game that wants them out sooner calls Flush, say when a panel closes.
//
// Cost: a Get is one indexed lookup (about 4 us here). A progress write is one small
// transaction with its fsync, which the device's flash dominates. A slider write per frame
// costs a map lookup, and once per interval a commit without fsync: see
// bench/bench_prefs_slider.cpp. Statements are prepared once at open and reused, with
// parameters bound by pointer and length: this class allocates nothing per call except the
// std::string that GetString returns and, the first time a key waits in memory, its node.
// (SQLite itself mallocs a few cursors per statement run: the system library is built
// without its lookaside allocator.) A write waits at most 200 ms for another program that
// holds the database's write lock.
//
// Failures. No call throws and none crashes. A failure writes one line to standard error
// that names the file and, after open, the key (never a value):
// - Opening. The folder is created if missing. A file that is not a readable preference
//   database is found at open, before anything is written to it: one that is not SQLite at
//   all (checked by its header, before SQLite touches it), truncated or corrupt (quick_check),
//   or whose object named prefs is not a table the store can use (missing columns or key
//   constraint, a view, an index). Such a file is never overwritten: it is closed and renamed,
//   with its -wal, -shm and -journal files, to prefs.sqlite3.unreadable-YYYYMMDD-HHMMSS (local
//   time; "-2", "-3", ... appended when that name is taken), and the store starts a new file
//   with every row of its prefs table that can still be read (read row by row from a copy,
//   so a damaged page loses only the rows on it; its -wal is read too). The one line says
//   where the file went and how many preferences came back. An empty file, or a database
//   without a prefs table, is used in place.
// - When the folder cannot be created, the file cannot be opened or set up (permissions, a
//   read-only folder, a lock held past the timeout) or an unreadable file cannot be moved
//   aside, the store runs without a database for the life of the object: IsOpen() is false,
//   every read returns its default, and every write is dropped with one line each. The file,
//   if any, is left as it was. The line says what cannot be written ("the data folder is
//   read-only (Permission denied)"), as the VFS answers, rather than SQLite's generic words.
// - A write that fails after open (disk full, read-only file, another program holding the lock
//   past the timeout) is kept in memory, the latest value per key, and reads see it. The kept
//   writes go into the file together, in one transaction, with the next write that goes
//   through, or when the store is destroyed. One line when the first of them fails (not one
//   per write); one more at destruction if they still cannot be written, saying they are lost.
// - A read that fails after open returns the default, with one line.
// - A row whose value does not match its type column (edited by hand) reads as absent for
//   every typed Get; HasKey still reports it.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    struct Options {
        // The SQLite VFS the file is opened through, by its registered name; empty for the
        // default one. Tests pass one that injects faults.
        std::string vfs = {};
        // Float writes (the settings sliders, written every frame of a drag) reach the file
        // at most this often, in seconds; between times they wait in memory. 0: at once.
        double floatWriteInterval = 1.0;
        // Seconds on a monotonic clock; the steady clock when empty. Tests pass their own.
        std::function<double()> clock = {};
    };

    // Opens or creates <dataFolder>/prefs.sqlite3, as described above. Never throws.
    explicit SqlitePreferenceStore(std::filesystem::path dataFolder);
    SqlitePreferenceStore(std::filesystem::path dataFolder, Options options);
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // Whether a database is open. When false, reads return defaults and writes are dropped.
    bool IsOpen() const { return db_ != nullptr; }
    // <dataFolder>/prefs.sqlite3.
    const std::filesystem::path& DatabasePath() const { return path_; }
    // Writes now, synced, whatever waits in memory: slider values, and writes that failed.
    // False when that fails too (they stay kept). The store does this itself when destroyed.
    bool Flush();

    int GetInt(std::string_view key, int defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    bool MayDifferFromFile() const override { return pending_ > 0 || !db_; }
    void DeleteKey(std::string_view key) override;

private:
    enum Statement {
        kSelect,
        kExists,
        kUpsert,
        kDelete,
        kBegin,
        kCommit,
        kRollback,
        kRelaxSync,
        kRestoreSync,
        kStatementCount
    };
    enum class Outcome { kOpen, kUnreadable, kUnavailable };
    struct Attempt {
        Outcome outcome;
        std::string reason;
    };

    Attempt Open();
    int PrepareStatements();
    Attempt Failed(int resultCode);
    void Close();
    size_t Restore(const std::vector<struct SalvagedRow>& rows);
    const char* VfsName() const;
    std::error_code MoveAside(std::filesystem::path& movedTo) const;

    // A write not yet in the file; std::monostate stands for a deletion.
    using Unwritten = std::variant<std::monostate, int, float, std::string>;
    struct Kept {
        Unwritten value;
        bool pending = false;  // false once written: the node stays for the next use
    };

    template <typename Read>
    auto Get(std::string_view key, std::string_view type, Read read) const;
    template <typename T>
    T GetKept(const Unwritten& kept, T defaultValue) const;
    const Unwritten* Pending(std::string_view key) const;
    template <typename T>
    void Set(std::string_view key, T value);
    int Step(Statement statement);
    template <typename T>
    int WriteRow(std::string_view key, T value);
    int WriteKeptRow(std::string_view key, const Unwritten& value);
    void Keep(std::string_view key, Unwritten value);
    enum class When { kProgress, kSettings, kClosing };
    bool WriteKept(When when, std::string_view key);
    void SyncLog();
    std::string Cause(int resultCode) const;
    void ReportFailure(std::string_view action, std::string_view key) const;

    std::filesystem::path path_;
    Options options_;
    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, kStatementCount> statements_{};
    // Writes not yet in the file, latest per key: slider values waiting for their turn, and
    // writes that failed. A node stays once written (not pending), so a slider allocates once.
    std::map<std::string, Kept, std::less<>> kept_;
    int pending_ = 0;
    // A failure was said; quiet until the kept writes are in the file.
    bool failing_ = false;
    // When kept writes were last tried, on the options' clock.
    double lastWrite_ = -std::numeric_limits<double>::infinity();
    // Slider values were committed since the log was last synced.
    bool unsyncedCommits_ = false;
};

}  // namespace platform
