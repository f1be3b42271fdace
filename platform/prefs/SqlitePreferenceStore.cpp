#include "platform/prefs/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/prefs/SqliteDiagnosis.h"
#include "platform/prefs/SqliteSalvage.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kString = "string";

constexpr int kBusyTimeoutMs = 200;

// Object names are case-insensitive in SQLite, so "PREFS" would take the name too.
constexpr const char* kFindPrefs =
    "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE";
constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";

// In WAL mode NORMAL syncs only at checkpoints, so a power cut could take commits whose calls
// had returned; FULL syncs the log at each commit (the log is appended to, so one sync covers
// the commits before it too). Slider values alone are committed relaxed.
constexpr const char* kDurableSync = "PRAGMA synchronous=FULL";
constexpr const char* kRelaxedSync = "PRAGMA synchronous=NORMAL";

// Run in order once the file has passed the read-only checks.
constexpr const char* kSetUp[] = {"PRAGMA journal_mode=WAL", kDurableSync};

// Indexed by SqlitePreferenceStore::Statement. Preparing them also checks that an existing
// prefs table has the columns and the key constraint they need.
constexpr const char* kStatementSql[] = {
    "SELECT value FROM prefs WHERE key = ?1 AND type = ?2",
    "SELECT 1 FROM prefs WHERE key = ?1",
    ("INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
    "DELETE FROM prefs WHERE key = ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    kRelaxedSync,
    kDurableSync,
};

// Side files that belong to the database and must move with it.
constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

// Codes that, during open, say the file's content is at fault rather than access to it. With
// our fixed SQL, a plain SQLITE_ERROR means a schema that conflicts with the prefs table, and
// running out of memory on a small preference file means a hostile schema. (SQLITE_READONLY
// is content too when nothing is read-only: see Failed.)
bool IsContentError(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:
        case SQLITE_NOMEM:
        case SQLITE_TOOBIG:
        case SQLITE_MISMATCH:
        case SQLITE_SCHEMA:
            return true;
        default:
            return false;
    }
}

// Codes whose cause may be a folder or file that cannot be written.
bool IsAccessError(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

// One use of a prepared statement: binds parameters in order, steps, and on destruction
// resets the statement and drops its bindings, which point into the caller's memory.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
    ~Query() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(std::string_view text) {
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        if (resultCode_ == SQLITE_OK) {
            resultCode_ = sqlite3_bind_text64(statement_, ++index_, text.empty() ? "" : text.data(),
                                              text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        return *this;
    }
    Query& Bind(int value) {
        if (resultCode_ == SQLITE_OK) resultCode_ = sqlite3_bind_int(statement_, ++index_, value);
        return *this;
    }
    // A NaN binds as NULL: SQLite has no NaN.
    Query& Bind(float value) {
        if (resultCode_ == SQLITE_OK) {
            resultCode_ = sqlite3_bind_double(statement_, ++index_, static_cast<double>(value));
        }
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE, or the code of the first failed bind or of the step.
    int Step() {
        if (resultCode_ == SQLITE_OK) resultCode_ = sqlite3_step(statement_);
        return resultCode_;
    }
    sqlite3_stmt* Row() const { return statement_; }

private:
    sqlite3_stmt* statement_;
    int resultCode_ = SQLITE_OK;
    int index_ = 0;
};

std::optional<int> ReadInt(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) return std::nullopt;
    sqlite3_int64 value = sqlite3_column_int64(row, 0);
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ReadFloat(sqlite3_stmt* row) {
    switch (sqlite3_column_type(row, 0)) {
        case SQLITE_NULL:
            return std::numeric_limits<float>::quiet_NaN();  // how a NaN was stored
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(row, 0);
            // Out of float range only when edited by hand; narrowing it would be undefined.
            if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return std::nullopt;
            return static_cast<float>(value);
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ReadString(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
}

// True when the file has content that does not start with SQLite's 16-byte header string.
bool HasForeignHeader(const fs::path& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, 16 bytes
    std::ifstream in(path, std::ios::binary);
    char header[sizeof kMagic] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    return got > 0 && (got < std::streamsize(sizeof header) ||
                       std::memcmp(header, kMagic, sizeof header) != 0);
}

// Runs a statement and reads the first column of its first row as text. Returns SQLITE_ROW
// when there was a row, SQLITE_DONE when there was none, or the error.
int FirstRowText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        text = column ? column : "";
    }
    sqlite3_finalize(statement);
    return rc;
}

// Writes one line to standard error, whatever line breaks its parts hold. Formatted in a stack
// buffer and written with fwrite, whose failure is ignored: fmt::print would throw when stderr
// is closed.
template <typename... Args>
void LogLine(fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// True when something, even a dangling link, already has this name.
bool Occupied(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(fs::path dataFolder)
    : SqlitePreferenceStore(std::move(dataFolder), Options{}) {}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path dataFolder, Options options)
    : path_(std::move(dataFolder) / kFileName), options_(std::move(options)) {
    if (!options_.clock) {
        options_.clock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    std::error_code error;
    fs::create_directories(path_.parent_path(), error);
    if (error) {
        LogLine(
            "prefs: cannot create the data folder {}: {}; preferences will not be saved "
            "this run",
            path_.parent_path().string(), error.message());
        return;
    }

    Attempt attempt = Open();
    if (attempt.outcome == Outcome::kUnreadable) {
        Close();
        fs::path movedTo;
        error = MoveAside(movedTo);
        if (error) {
            LogLine(
                "prefs: {} is not a readable preference database ({}) and could not be "
                "moved aside ({}); left it untouched, preferences will not be saved this "
                "run",
                path_.string(), attempt.reason, error.message());
            return;
        }
        // What can still be read goes into the new file, so the player keeps their progress.
        const std::vector<SalvagedRow> rows = SalvagePrefsRows(movedTo, VfsName());
        const std::string unreadable = std::move(attempt.reason);
        attempt = Open();
        const size_t restored = attempt.outcome == Outcome::kOpen ? Restore(rows) : 0;
        LogLine(
            "prefs: {} was not a readable preference database ({}); moved it to {} and "
            "started with {}",
            path_.string(), unreadable, movedTo.string(),
            restored ? fmt::format("the {} preferences that could still be read from it", restored)
                     : std::string("empty preferences"));
    }
    if (attempt.outcome != Outcome::kOpen) {
        Close();
        LogLine("prefs: cannot open {}: {}; preferences will not be saved this run", path_.string(),
                attempt.reason);
    }
}

// Closing checkpoints the log into the file only when no other connection is open, so the
// slider values committed unsynced are synced here.
SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (db_ && WriteKept(When::kClosing, {}) && unsyncedCommits_) SyncLog();
    Close();
}

SqlitePreferenceStore::Attempt SqlitePreferenceStore::Open() {
    // Everything up to the journal mode only reads, so a file that fails is left as it was.
    // A file that is not SQLite at all is refused before SQLite opens it: SQLite would rebuild
    // the -shm index beside it.
    // A FIFO would block the header read; a device or a folder is no database either.
    std::error_code ec;
    if (const fs::file_status s = fs::status(path_, ec); fs::exists(s) && !fs::is_regular_file(s))
        return {Outcome::kUnavailable, "not a regular file"};
    if (HasForeignHeader(path_)) return {Outcome::kUnreadable, "not an SQLite database file"};
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, VfsName());
    if (rc != SQLITE_OK) return Failed(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string verdict;
    rc = FirstRowText(db_, "PRAGMA quick_check", verdict);
    if (rc != SQLITE_ROW) return Failed(rc);
    if (verdict != "ok")
        return {Outcome::kUnreadable, "quick_check: " + QuickCheckSummary(verdict)};
    // SQLite opens a file read-only when it may not be written, or when its header claims a
    // format this SQLite reads but cannot write; every write would fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        std::string unwritable = UnwritablePart(VfsName(), path_);
        if (!unwritable.empty()) return {Outcome::kUnavailable, std::move(unwritable)};
        return {Outcome::kUnreadable, "it opens read-only, in a format this SQLite cannot write"};
    }

    // An object already named prefs must be a table the statements can use.
    std::string existing;
    rc = FirstRowText(db_, kFindPrefs, existing);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed(rc);
    const bool hasTable = rc == SQLITE_ROW;
    if (hasTable && (rc = PrepareStatements()) != SQLITE_OK) return Failed(rc);

    for (const char* sql : kSetUp) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Failed(rc);
    }
    if (!hasTable) {
        rc = sqlite3_exec(db_, kCreatePrefs, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = PrepareStatements();
        if (rc != SQLITE_OK) return Failed(rc);
    }

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {Outcome::kOpen, {}};
}

int SqlitePreferenceStore::PrepareStatements() {
    static_assert(std::size(kStatementSql) == kStatementCount);
    for (int i = 0; i < kStatementCount; ++i) {
        int rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT,
                                    &statements_[i], nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// A read-only answer while nothing is read-only means a file format this SQLite cannot
// write: the file is at fault.
SqlitePreferenceStore::Attempt SqlitePreferenceStore::Failed(int resultCode) {
    std::string cause = Cause(resultCode);
    const bool content = IsContentError(resultCode) || ((resultCode & 0xff) == SQLITE_READONLY &&
                                                        UnwritablePart(VfsName(), path_).empty());
    return {content ? Outcome::kUnreadable : Outcome::kUnavailable, std::move(cause)};
}

// The number written: all of the rows, in one transaction, or none when it fails.
size_t SqlitePreferenceStore::Restore(const std::vector<SalvagedRow>& rows) {
    if (rows.empty()) return 0;
    sqlite3_stmt* upsert = statements_[kUpsert];
    int rc = Step(kBegin);
    for (auto row = rows.begin(); row != rows.end() && rc == SQLITE_OK; ++row) {
        sqlite3_bind_text64(upsert, 1, row->key.data(), row->key.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        sqlite3_bind_text64(upsert, 2, row->type.data(), row->type.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        sqlite3_bind_value(upsert, 3, row->value.get());
        rc = sqlite3_step(upsert);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
    }
    if (rc == SQLITE_OK) rc = Step(kCommit);
    if (rc == SQLITE_OK) return rows.size();
    if (!sqlite3_get_autocommit(db_)) Step(kRollback);
    return 0;
}

const char* SqlitePreferenceStore::VfsName() const {
    return options_.vfs.empty() ? nullptr : options_.vfs.c_str();
}

void SqlitePreferenceStore::Close() {
    for (sqlite3_stmt*& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::error_code SqlitePreferenceStore::MoveAside(fs::path& movedTo) const {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    // The first free name, counting its side files, so that nothing is ever replaced.
    const fs::path base = WithSuffix(path_, fmt::format(".unreadable-{}", stamp));
    constexpr int kMaxTries = 1000;
    for (int n = 1; n <= kMaxTries && movedTo.empty(); ++n) {
        fs::path candidate = n == 1 ? base : WithSuffix(base, fmt::format("-{}", n));
        bool taken = Occupied(candidate);
        for (const char* suffix : kSideFileSuffixes) {
            taken = taken || Occupied(WithSuffix(candidate, suffix));
        }
        if (!taken) movedTo = std::move(candidate);
    }
    if (movedTo.empty()) return std::make_error_code(std::errc::file_exists);

    std::error_code error;
    fs::rename(path_, movedTo, error);
    if (error) return error;
    for (const char* suffix : kSideFileSuffixes) {
        const fs::path side = WithSuffix(path_, suffix);
        if (!Occupied(side)) continue;
        fs::rename(side, WithSuffix(movedTo, suffix), error);
        if (error) return error;
    }
    return {};
}

// SQLite's own words for access failures are generic ("unable to open database file"), and
// the errno it keeps may be from its last fallback (ENOENT after EACCES): what cannot be
// written is asked first.
std::string SqlitePreferenceStore::Cause(int resultCode) const {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(resultCode);
    if (!IsAccessError(resultCode)) return message;
    if (std::string unwritable = UnwritablePart(VfsName(), path_); !unwritable.empty())
        return unwritable;
    const int code = resultCode & 0xff;
    const int error =
        db_ && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR) ? sqlite3_system_errno(db_) : 0;
    if (error == 0) return message;
    return fmt::format("{} ({})", message, std::system_category().message(error));
}

void SqlitePreferenceStore::ReportFailure(std::string_view action, std::string_view key) const {
    LogLine("prefs: could not {} key {:?} in {}: {}", action, key, path_.string(),
            db_ ? sqlite3_errmsg(db_) : "no preference database is open");
}

const SqlitePreferenceStore::Unwritten* SqlitePreferenceStore::Pending(std::string_view key) const {
    if (pending_ == 0) return nullptr;
    auto it = kept_.find(key);
    return it != kept_.end() && it->second.pending ? &it->second.value : nullptr;
}

template <typename T>
T SqlitePreferenceStore::GetKept(const Unwritten& kept, T defaultValue) const {
    const T* value = std::get_if<T>(&kept);
    return value ? *value : defaultValue;
}

template <typename Read>
auto SqlitePreferenceStore::Get(std::string_view key, std::string_view type, Read read) const {
    using Result = std::invoke_result_t<Read, sqlite3_stmt*>;
    if (!db_) return Result{};
    Query query(statements_[kSelect]);
    int rc = query.Bind(key).Bind(type).Step();
    if (rc == SQLITE_ROW) return read(query.Row());
    if (rc != SQLITE_DONE) ReportFailure("read", key);
    return Result{};
}

// SQLITE_OK, or the code of the failure. T is int, float, std::string_view, or std::monostate
// for a deletion.
template <typename T>
int SqlitePreferenceStore::WriteRow(std::string_view key, T value) {
    int rc;
    if constexpr (std::is_same_v<T, std::monostate>) {
        rc = Query(statements_[kDelete]).Bind(key).Step();
    } else {
        const std::string_view type = std::is_same_v<T, int>     ? kInt
                                      : std::is_same_v<T, float> ? kFloat
                                                                 : kString;
        rc = Query(statements_[kUpsert]).Bind(key).Bind(type).Bind(value).Step();
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePreferenceStore::WriteKeptRow(std::string_view key, const Unwritten& value) {
    return std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                return WriteRow(key, std::string_view(v));
            } else {
                return WriteRow(key, v);
            }
        },
        value);
}

void SqlitePreferenceStore::Keep(std::string_view key, Unwritten value) {
    auto it = kept_.find(key);
    if (it == kept_.end()) it = kept_.emplace(std::string(key), Kept{}).first;
    if (!it->second.pending) ++pending_;
    it->second = {std::move(value), true};
}

int SqlitePreferenceStore::Step(Statement statement) {
    const int rc = Query(statements_[statement]).Step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes every kept write in one transaction. On failure they all stay kept: the first
// failure is said (naming `key`, the caller's), once until they are written; at closing,
// what is lost.
bool SqlitePreferenceStore::WriteKept(When when, std::string_view key) {
    if (pending_ == 0) return true;
    lastWrite_ = options_.clock();
    // Slider values alone are committed without a sync: the log is appended to in order, so
    // the next progress write's sync (or SyncLog's, or a checkpoint's) makes them durable too.
    const bool unsynced =
        when == When::kSettings && std::all_of(kept_.begin(), kept_.end(), [](const auto& k) {
            return !k.second.pending || std::holds_alternative<float>(k.second.value);
        });
    if (unsynced) Step(kRelaxSync);
    const bool batch = pending_ > 1;
    int rc = batch ? Step(kBegin) : SQLITE_OK;
    for (auto it = kept_.begin(); it != kept_.end() && rc == SQLITE_OK; ++it) {
        if (it->second.pending) rc = WriteKeptRow(it->first, it->second.value);
    }
    if (batch && rc == SQLITE_OK) rc = Step(kCommit);
    // Before the rollback, which resets SQLite's message.
    const bool say = rc != SQLITE_OK && (when == When::kClosing || !failing_);
    const std::string cause = say ? Cause(rc) : std::string();
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Step(kRollback);
    if (unsynced) Step(kRestoreSync);
    if (rc == SQLITE_OK && unsynced) unsyncedCommits_ = true;
    if (rc == SQLITE_OK) {
        for (auto& [name, kept] : kept_) kept = {};
        pending_ = 0;
        failing_ = false;
        return true;
    }

    if (when == When::kClosing) {
        LogLine(
            "prefs: could not write {} changed preferences to {} before closing ({}); they "
            "are lost",
            pending_, path_.string(), cause);
    } else if (say) {
        const std::string what = key.empty() ? fmt::format("{} changed preferences", pending_)
                                             : fmt::format("key {:?}", key);
        LogLine(
            "prefs: could not write {} to {} ({}); kept in memory with later changes until "
            "the file takes them",
            what, path_.string(), cause);
    }
    failing_ = true;
    return false;
}

template <typename T>
void SqlitePreferenceStore::Set(std::string_view key, T value) {
    if (!db_) {
        ReportFailure(std::is_same_v<T, std::monostate> ? "delete" : "store", key);
        return;
    }
    // The usual case: nothing kept, one write in its own transaction, no copy of the value.
    bool written = pending_ == 0 && WriteRow(key, value) == SQLITE_OK;
    if (!written) {
        if constexpr (std::is_same_v<T, std::string_view>) {
            Keep(key, std::string(value));
        } else {
            Keep(key, value);
        }
        written = WriteKept(When::kProgress, key);
    }
    if (written && unsyncedCommits_) SyncLog();
}

// A write that leaves a row's bytes as they were commits nothing, and so syncs nothing: the
// slider values committed before it are synced here instead.
void SqlitePreferenceStore::SyncLog() {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
        log->pMethods && log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK) {
        unsyncedCommits_ = false;
    }
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    if (const Unwritten* kept = Pending(key)) return GetKept(*kept, defaultValue);
    return Get(key, kInt, ReadInt).value_or(defaultValue);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    if (const Unwritten* kept = Pending(key)) return GetKept(*kept, defaultValue);
    return Get(key, kFloat, ReadFloat).value_or(defaultValue);
}

std::string SqlitePreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    if (const Unwritten* kept = Pending(key)) {
        const std::string* value = std::get_if<std::string>(kept);
        return value ? *value : std::string(defaultValue);
    }
    std::optional<std::string> value = Get(key, kString, ReadString);
    return value ? std::move(*value) : std::string(defaultValue);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}

// A slider writes every frame of a drag: the value waits in memory and reaches the file at
// most once per interval, without a sync; the next progress write or the closing syncs it.
void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    if (!db_) return ReportFailure("store", key);
    Keep(key, value);
    if (options_.clock() - lastWrite_ >= options_.floatWriteInterval)
        WriteKept(When::kSettings, key);
}

bool SqlitePreferenceStore::Flush() {
    if (!db_) return true;
    if (!WriteKept(When::kProgress, {})) return false;
    if (unsyncedCommits_) SyncLog();
    return !unsyncedCommits_;
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, value);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    if (const Unwritten* kept = Pending(key)) return !std::holds_alternative<std::monostate>(*kept);
    if (!db_) return false;
    Query query(statements_[kExists]);
    int rc = query.Bind(key).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReportFailure("look up", key);
    return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    Set(key, std::monostate{});
}

}  // namespace platform
