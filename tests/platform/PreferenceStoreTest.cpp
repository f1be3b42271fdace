/*
 * Checks that preference stores keep ints, floats and strings exactly, first through one table of
 * cases run on the memory and SQLite stores alike, then on disk for SQLite alone. A case is a list
 * of writes sent through Apply, followed by expectations checked by ExpectReads. The disk tests
 * build a database, often a damaged one, open a store on it, and compare the values, the files
 * left in the folder and the captured stderr text. Most of them close the store before reopening
 * it, so that the values read come from disk. The last test swaps the process-wide store and puts
 * it back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/platform/PrefsTestKit.h"

namespace {

namespace fs = std::filesystem;
using platform::MemoryPreferenceStore;
using platform::PreferenceStore;
using platform::SqlitePreferenceStore;
using prefstest::ReadBytes;
using prefstest::TempFolder;
using prefstest::WriteBytes;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using Value = std::variant<int, float, std::string>;

// Defaults no case stores, so a read that falls back is told apart from a stored value.
constexpr int kIntDefault = -7777;
constexpr float kFloatDefault = 12.5f;
constexpr std::string_view kStringDefault = "<default>";

// The standard fixes the output of mt19937 for a given seed, so a seed yields the same bytes on
// each run and a failing case can be repeated. Different seeds keep the contents of different
// files or rows apart.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

// Equality for checking stored floats. Any NaN matches any other NaN, since == would reject even a
// perfect round trip. Everything else is compared by its bits, so 0.0f read back for a stored
// -0.0f counts as a mismatch although == calls them equal.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// A key and its value. As a write, nullopt deletes the key; as an expectation, it is absent.
struct Entry {
    std::string key;
    // The alternative held by the variant also states the type: an int 1, a float 1.0f and a
    // string "1" are three different expectations for the same key.
    std::optional<Value> value;
};
using Write = Entry;
using Expected = Entry;

// Turns one table row into one store call. The test tables hold plain data, and this is where the
// held type picks the setter, so a new type in Value needs a branch here and a read in
// ExpectReads.
void Apply(PreferenceStore& store, const Write& write) {
    if (!write.value) return store.DeleteKey(write.key);
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // T is the held type without const or reference, so one of these three branches is
            // compiled for each alternative. A plain if would also compile the other calls, such
            // as SetInt with a string, and fail to build.
            if constexpr (std::is_same_v<T, int>) store.SetInt(write.key, value);
            if constexpr (std::is_same_v<T, float>) store.SetFloat(write.key, value);
            if constexpr (std::is_same_v<T, std::string>) store.SetString(write.key, value);
        },
        *write.value);
}

// Every typed read returns the stored value for its own type and the default for the others.
void ExpectReads(const PreferenceStore& store, const Expected& expected) {
    // Adds the key to each failure message below, which would otherwise not tell which row of a
    // case went wrong.
    SCOPED_TRACE("key \"" + expected.key + "\"");
    const Value* value = expected.value ? &*expected.value : nullptr;
    // get_if gives null for the alternatives not held, so at most one of these three pointers is
    // set. With an int 5 stored, asInt points to 5 while the float and string reads must give
    // their defaults. With no value all three are null and each read must fall back.
    const int* asInt = value ? std::get_if<int>(value) : nullptr;
    const float* asFloat = value ? std::get_if<float>(value) : nullptr;
    const std::string* asString = value ? std::get_if<std::string>(value) : nullptr;

    EXPECT_EQ(store.HasKey(expected.key), value != nullptr);
    EXPECT_EQ(store.GetInt(expected.key, kIntDefault), asInt ? *asInt : kIntDefault);
    float readFloat = store.GetFloat(expected.key, kFloatDefault);
    EXPECT_TRUE(SameFloat(readFloat, asFloat ? *asFloat : kFloatDefault)) << readFloat;
    EXPECT_EQ(store.GetString(expected.key, kStringDefault),
              asString ? *asString : std::string(kStringDefault));
}

// Writes run in order on an empty store, and the expectations are checked only after the last one.
// An intermediate state is therefore not seen: a case that writes 5 and then 7 to one key checks
// only the 7.
struct Case {
    std::string name;
    std::vector<Write> writes;
    std::vector<Expected> expected;
};

// The explicit length keeps the byte after the NUL. Built from the literal alone, the string would
// end at the NUL and equal "a", which KeysMatchByExactBytes uses as a separate key: 5 is stored
// under this one and 6 under "a", so a store that cut keys at a NUL would lose the 5.
const std::string kNulInside("a\0b", 3);
const std::string kLongText(100000, 'w');

const std::vector<Case>& Cases() {
    // Built on the first call and then shared by the tests that loop over it. An empty pair of
    // braces in the value position makes a nullopt, which is a delete in the writes and an absent
    // key in the expectations.
    static const std::vector<Case> cases = {
        {"AbsentKeyReadsAsDefaults", {}, {{"Coins", {}}}},
        {"IntsRoundTrip",
         {{"zero", 0}, {"minusOne", -1}, {"min", INT_MIN}, {"max", INT_MAX}},
         {{"zero", 0}, {"minusOne", -1}, {"min", INT_MIN}, {"max", INT_MAX}}},
        {"FloatsRoundTripBitForBit",
         {{"music", 0.4f},
          {"third", 1.0f / 3.0f},
          {"negativeZero", -0.0f},
          {"tiniest", std::numeric_limits<float>::denorm_min()},
          {"max", std::numeric_limits<float>::max()},
          {"lowest", std::numeric_limits<float>::lowest()},
          {"infinity", std::numeric_limits<float>::infinity()},
          {"minusInfinity", -std::numeric_limits<float>::infinity()},
          {"nan", std::numeric_limits<float>::quiet_NaN()}},
         {{"music", 0.4f},
          {"third", 1.0f / 3.0f},
          {"negativeZero", -0.0f},
          {"tiniest", std::numeric_limits<float>::denorm_min()},
          {"max", std::numeric_limits<float>::max()},
          {"lowest", std::numeric_limits<float>::lowest()},
          {"infinity", std::numeric_limits<float>::infinity()},
          {"minusInfinity", -std::numeric_limits<float>::infinity()},
          {"nan", std::numeric_limits<float>::quiet_NaN()}}},
        {"StringsRoundTripByteForByte",
         {{"empty", std::string()},
          {"nulInside", kNulInside},
          {"utf8", std::string("Grüße 🌾")},
          {"long", kLongText}},
         {{"empty", std::string()},
          {"nulInside", kNulInside},
          {"utf8", std::string("Grüße 🌾")},
          {"long", kLongText}}},
        {"LastWriteWins", {{"Coins", 5}, {"Coins", 7}}, {{"Coins", 7}}},
        {"AnotherTypeReplacesTheValue",
         {{"a", 3},
          {"a", 2.5f},
          {"b", 2.5f},
          {"b", std::string("x")},
          {"c", std::string("x")},
          {"c", 9}},
         {{"a", 2.5f}, {"b", std::string("x")}, {"c", 9}}},
        {"DeleteRemovesAnyType",
         {{"i", 1}, {"f", 1.0f}, {"s", std::string("1")}, {"i", {}}, {"f", {}}, {"s", {}}},
         {{"i", {}}, {"f", {}}, {"s", {}}}},
        {"DeletingAnAbsentKeyChangesNothing",
         {{"kept", 4}, {"never", {}}},
         {{"kept", 4}, {"never", {}}}},
        {"SetAfterDeleteStoresAgain",
         {{"k", 1}, {"k", {}}, {"k", std::string("back")}},
         {{"k", std::string("back")}}},
        {"KeysMatchByExactBytes",
         {{"Coins", 1},
          {"coins", 2},
          {"Coins ", 3},
          {"", 4},
          {kNulInside, 5},
          {"a", 6},
          {"PlayerUnlocked1", 7},
          {"PlayerUnlocked12", 8}},
         {{"Coins", 1},
          {"coins", 2},
          {"Coins ", 3},
          {"", 4},
          {kNulInside, 5},
          {"a", 6},
          {"PlayerUnlocked1", 7},
          {"PlayerUnlocked12", 8},
          {"COINS", {}},
          {"PlayerUnlocked", {}}}},
    };
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Semantics both stores share.

struct StoreKind {
    const char* name;
    // Makes an empty store of this kind. The folder is for stores that keep files, and the others
    // may ignore it. The caller keeps the folder in place for as long as the store lives.
    std::function<std::unique_ptr<PreferenceStore>(const fs::path& folder)> open;
};

// Names the store in test listings, instead of its bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

// Has no state of its own. Each test opens its store through GetParam, so a new kind of store gets
// all these checks by being added to the instantiation below.
class SharedSemantics : public testing::TestWithParam<StoreKind> {};

// Each case gets a new folder and a new store, because the cases reuse keys such as "Coins" and
// "a". The store is declared after the folder, so it is destroyed first and has closed its files
// by the time the folder object goes away.
TEST_P(SharedSemantics, EveryCase) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::unique_ptr<PreferenceStore> store = GetParam().open(folder.path());
        for (const Write& write : c.writes) Apply(*store, write);
        for (const Expected& expected : c.expected) ExpectReads(*store, expected);
    }
}

// A default string_view has a null pointer; it is the empty key and the empty value all the same.
TEST_P(SharedSemantics, NullViewsAreEmptyStrings) {
    TempFolder folder;
    std::unique_ptr<PreferenceStore> store = GetParam().open(folder.path());
    // One call covers both positions, the key and the value. The entry must then exist under "" as
    // an empty string, which is different from being absent: HasKey has to be true and GetString
    // must not give the default.
    store->SetString(std::string_view(), std::string_view());
    ExpectReads(*store, {"", std::string()});
    EXPECT_EQ(store->GetString("absent", std::string_view()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SharedSemantics,
    testing::Values(StoreKind{"Memory",
                              [](const fs::path&) -> std::unique_ptr<PreferenceStore> {
                                  return std::make_unique<MemoryPreferenceStore>();
                              }},
                    StoreKind{"Sqlite",
                              [](const fs::path& folder) -> std::unique_ptr<PreferenceStore> {
                                  return std::make_unique<SqlitePreferenceStore>(folder);
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The SQLite store on disk.

TEST(SqlitePreferenceStore, EveryCaseHoldsAfterReopen) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        {
            // The inner block closes this store before the next one opens, so the reads below can
            // only be served from disk. It uses the default float delay, so the float cases also
            // need closing to write out the floats that still wait in memory.
            SqlitePreferenceStore store(folder.path());
            for (const Write& write : c.writes) Apply(store, write);
        }
        SqlitePreferenceStore reopened(folder.path());
        for (const Expected& expected : c.expected) ExpectReads(reopened, expected);
    }
}

TEST(SqlitePreferenceStore, CreatesAMissingDataFolder) {
    TempFolder folder;
    // Two levels are missing here, not one, so creating only the last folder would not be enough.
    const fs::path nested = folder.path() / "xdg" / "tillbrook";
    SqlitePreferenceStore store(nested);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.DatabasePath(), nested / "prefs.sqlite3");
    store.SetInt("Coins", 1);
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.sqlite3"));
}

// A second connection, as another program would open the file.
class Reader {
public:
    explicit Reader(const fs::path& database) {
        // Opened read-only and without the create flag, so a missing database is an error instead
        // of a new empty file. A Reader therefore has to be made after the store has created its
        // database.
        EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
    }
    ~Reader() { sqlite3_close(db_); }

    std::string JournalMode() const {
        std::string mode;
        sqlite3_exec(
            db_, "PRAGMA journal_mode",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
        return mode;
    }

    // The row of a key as (type column, value by its storage class), or nullopt.
    std::optional<std::pair<std::string, Value>> Row(std::string_view key) const {
        sqlite3_stmt* select = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT type, value FROM prefs WHERE key = ?1", -1,
                                     &select, nullptr),
                  SQLITE_OK);
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds
        // because the statement is finalized before this method returns, while the key is still
        // alive. Passing the length lets a key contain a NUL.
        sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_STATIC);
        std::optional<std::pair<std::string, Value>> row;
        if (sqlite3_step(select) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            switch (sqlite3_column_type(select, 1)) {
                case SQLITE_INTEGER:
                    row.emplace(type, int(sqlite3_column_int64(select, 1)));
                    break;
                case SQLITE_FLOAT: {
                    double stored = sqlite3_column_double(select, 1);
                    // Widening a float to double loses nothing, so a value that was stored from a
                    // float survives the trip to float and back. The double nearest to 0.4 would
                    // not: it becomes 0.4000000059604645 and the check fails.
                    EXPECT_EQ(double(float(stored)), stored) << "a float is stored exactly";
                    row.emplace(type, float(stored));
                    break;
                }
                case SQLITE_TEXT:
                    // The length comes from SQLite and not from a search for the terminator, so
                    // text with a NUL inside is compared in full.
                    row.emplace(
                        type,
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                    size_t(sqlite3_column_bytes(select, 1))));
                    break;
                default:
                    // Null and blob are the classes left. The row stays empty, so the caller's
                    // comparison fails as well when it expected one.
                    ADD_FAILURE() << "unexpected storage class";
            }
        }
        // Ends the read as well as freeing the statement. A statement left in the middle of its
        // row would hold this connection to an old snapshot of the database, hiding later commits,
        // and would keep sqlite3_close from closing it.
        sqlite3_finalize(select);
        return row;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(SqlitePreferenceStore, EachWriteIsCommittedAtOnce) {
    struct Step {
        Write write;
        std::optional<std::pair<std::string, Value>> row;  // as another connection sees it
    };
    // "Coins" passes through int, float, string and int again before it is deleted. Each change
    // must replace both the type column and the storage class of the value, so a row with a stale
    // type name would show up here.
    const Step steps[] = {
        {{"Coins", 250}, {{"int", 250}}},
        {{"Music", 0.4f}, {{"float", 0.4f}}},
        {{"adsData", std::string("{\"interval\":30}")},
         {{"string", std::string("{\"interval\":30}")}}},
        {{"Coins", 1.5f}, {{"float", 1.5f}}},
        {{"Coins", std::string("many")}, {{"string", std::string("many")}}},
        {{"Coins", -3}, {{"int", -3}}},
        {{"Coins", {}}, {}},
    };

    TempFolder folder;
    // Float writes wait in memory by default (see the slider tests); here each goes at once.
    SqlitePreferenceStore store(folder.path(), {.floatWriteInterval = 0});
    ASSERT_TRUE(store.IsOpen());
    // Stays open across all the steps. In WAL mode a reader and a writer do not block each other,
    // so each Row call can look at the database while the store still has it open.
    Reader reader(store.DatabasePath());
    EXPECT_EQ(reader.JournalMode(), "wal");
    for (const Step& step : steps) {
        SCOPED_TRACE("after writing " + step.write.key);
        Apply(store, step.write);
        EXPECT_EQ(reader.Row(step.write.key), step.row);
    }
}

// Broken files that the store must move aside untouched.
struct UnreadableCase {
    const char* name;
    // Puts the broken database at the given path. The folder exists by then and is otherwise
    // empty, and the maker has to release its own connections before it returns, since the test
    // reads the file's bytes straight afterwards.
    std::function<void(const fs::path& database)> make;
    std::vector<std::string> sideFiles;  // suffixes of side files made next to it
};

// Creates the file if it is missing and runs the statements in order. An ASSERT leaves only this
// helper and not the test calling it, so after a failed open the test goes on and fails at its
// later checks.
void MakeDatabase(const fs::path& database, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A real preference database with enough rows to span several pages, cut to `size` bytes
// (SIZE_MAX: left whole).
void MakeTruncatedDatabase(const fs::path& database, size_t size) {
    {
        // The block closes the store before the bytes are read. While the store is open, recent
        // rows may be only in the -wal file, and closing the last connection moves them into the
        // main file.
        SqlitePreferenceStore store(database.parent_path());
        for (int i = 0; i < 300; ++i)
            store.SetString("key" + std::to_string(i), RandomBytes(40, i));
    }
    if (size == SIZE_MAX) return;
    std::string bytes = ReadBytes(database);
    // Makes sure the resize below really cuts. With a larger size it would pad the file with zeros
    // instead, and the case would test something else.
    ASSERT_GT(bytes.size(), size);
    bytes.resize(size);
    WriteBytes(database, bytes);
}

// The same database with `count` bytes of page `page` (1-based) overwritten with noise.
void MakeDamagedDatabase(const fs::path& database, int page, size_t offset, size_t count) {
    MakeTruncatedDatabase(database, SIZE_MAX);
    std::string bytes = ReadBytes(database);
    // Pages are counted from 1 and taken to be 4096 bytes long, SQLite's default. Page 4 at offset
    // 8 starts at 3 * 4096 + 8 = 12296, so 200 bytes of noise there stay inside that page and
    // leave its first 8 bytes intact.
    const size_t at = size_t(page - 1) * 4096 + offset;
    ASSERT_LT(at + count, bytes.size());
    bytes.replace(at, count, RandomBytes(count, 99));
    WriteBytes(database, bytes);
}

// Covers files that are no database at all, databases with damaged or missing pages, and sound
// databases whose "prefs" is not a table the store can use. The cut at 6000 bytes falls inside the
// second page, so the first one is still complete.
const UnreadableCase kUnreadableCases[] = {
    {"RandomBytes", [](const fs::path& db) { WriteBytes(db, RandomBytes(8192, 1)); }, {}},
    {"RandomBytesWithSideFiles",
     [](const fs::path& db) {
         WriteBytes(db, RandomBytes(8192, 2));
         WriteBytes(fs::path(db.string() + "-wal"), RandomBytes(4096, 3));
         WriteBytes(fs::path(db.string() + "-shm"), RandomBytes(32768, 4));
     },
     {"-wal", "-shm"}},
    {"TextFile", [](const fs::path& db) { WriteBytes(db, "Music=0.4\nSound=1\n"); }, {}},
    {"TruncatedToItsHeader", [](const fs::path& db) { MakeTruncatedDatabase(db, 100); }, {}},
    {"TruncatedMidway", [](const fs::path& db) { MakeTruncatedDatabase(db, 6000); }, {}},
    // Cell offsets of one page garbled: quick_check lists each bad cell.
    {"GarbledPage", [](const fs::path& db) { MakeDamagedDatabase(db, 4, 8, 200); }, {}},
    {"PrefsTableWithoutTypeColumn",
     [](const fs::path& db) {
         MakeDatabase(db,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                      "INSERT INTO prefs VALUES('Coins', 12);");
     },
     {}},
    {"PrefsTableWithoutKeyConstraint",
     [](const fs::path& db) {
         MakeDatabase(db,
                      "CREATE TABLE prefs(key TEXT, type TEXT, value);"
                      "INSERT INTO prefs VALUES('Coins', 'int', 12);");
     },
     {}},
    {"PrefsIsAView",
     [](const fs::path& db) {
         MakeDatabase(db,
                      "CREATE TABLE t(x);"
                      "CREATE VIEW prefs AS SELECT x AS key, 'int' AS type, x AS value FROM t;");
     },
     {}},
    {"PrefsNameTakenByAnIndex",
     [](const fs::path& db) { MakeDatabase(db, "CREATE TABLE t(x); CREATE INDEX prefs ON t(x);"); },
     {}},
    // A header claiming a file format newer than this SQLite can write: it opens read-only.
    {"FutureWriteVersion",
     [](const fs::path& db) {
         {
             SqlitePreferenceStore store(db.parent_path());
             store.SetInt("Coins", 7);
         }
         std::string bytes = ReadBytes(db);
         // In an SQLite header this byte is the write version. The read version is in the byte
         // after it and stays as it was, so the file can still be opened and read but not written.
         // The store above must be closed first, or it could write the header again.
         bytes[18] = 3;
         WriteBytes(db, bytes);
     },
     {}},
    // A schema page that makes SQLite give up with "out of memory" while checking it.
    {"SchemaThatExhaustsTheChecker",
     [](const fs::path& db) {
         static const char kBytes[] =
             "\x53\x51\x4c\x69\x74\x65\x20\x66\x6f\x72\x6d\x61\x74\x20\x33\x00\x02\x00\x01\x01"
             "\x00\x40\x20\x20\xff\xff\x00\x03\xff\xff\x00\x04\xff\xff\xff\xff\x00\x00\x00\x00"
             "\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01"
             "\x00\x00\x00\x1a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x6c\x4d\x75\x73\x69"
             "\x63\x61\x6d\x65\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x2e\x63\x01"
             "\x0d\x01\xf8\x00\x04\xff\xff\xff\xff\x75\x6e\x69";
         // The length is given because the bytes contain zeros, at which a plain C string would
         // end. The 1 taken off is the terminator that the compiler adds to the literal.
         WriteBytes(db, std::string(kBytes, sizeof kBytes - 1));
     },
     {}},
};

// Files in the folder whose names start with "prefs.sqlite3.unreadable-" and have no side suffix.
std::vector<fs::path> MovedAside(const fs::path& folder) {
    // The optional last group admits a number added to keep names apart. regex_match needs the
    // whole name to fit, so a name ending in "-2" is counted while one ending in "-wal" is not,
    // and side files do not raise the count.
    static const std::regex kName(R"(prefs\.sqlite3\.unreadable-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), kName))
            found.push_back(entry.path());
    }
    // A directory is listed in no particular order, so sorting makes the result the same on each
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SqlitePreferenceStore, UnreadableFileIsMovedAsideUntouched) {
    for (const UnreadableCase& c : kUnreadableCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path database = folder.Database();
        c.make(database);
        // Taken before the store is opened, as opening moves the file. The side files are read at
        // the same point for the same reason, in the order of their suffixes.
        const std::string original = ReadBytes(database);
        std::vector<std::string> sides;
        for (const std::string& suffix : c.sideFiles)
            sides.push_back(ReadBytes(database.string() + suffix));

        CaptureStderr();
        auto store = std::make_unique<SqlitePreferenceStore>(folder.path());
        const std::string log = GetCapturedStderr();

        const std::vector<fs::path> moved = MovedAside(folder.path());
        // An ASSERT, since moved[0] is used right below. A failure here ends the whole test, so
        // the remaining cases do not run.
        ASSERT_EQ(moved.size(), 1u) << log;
        // Compared as a condition: gtest would print every byte of a mismatch.
        EXPECT_TRUE(ReadBytes(moved[0]) == original) << moved[0];
        for (size_t i = 0; i < sides.size(); ++i) {
            // A side file has to follow its database under the same new name. SQLite finds a -wal
            // by adding the suffix to the database's path, so one left behind would be paired with
            // the fresh database.
            EXPECT_TRUE(ReadBytes(moved[0].string() + c.sideFiles[i]) == sides[i])
                << c.sideFiles[i];
        }
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(database.string()), std::string::npos) << log;
        EXPECT_NE(log.find(moved[0].string()), std::string::npos) << log;

        // A fresh store in its place, which keeps what it is given.
        ASSERT_TRUE(store->IsOpen());
        store->SetInt("Coins", 42);
        // Closes the store so the next one reads the 42 from disk. That second opening must also
        // find the new database in order: the count of moved files stays at 1.
        store.reset();
        SqlitePreferenceStore reopened(folder.path());
        EXPECT_EQ(reopened.GetInt("Coins", 0), 42);
        EXPECT_EQ(MovedAside(folder.path()).size(), 1u);
    }
}

// A save of a few hundred rows: progress of each type first and last, and texts of 900 bytes
// in between, four to a page, so that one damaged page holds few rows.
std::vector<Write> SaveRows() {
    // Gives 3 + 200 + 2 = 205 rows. The letters go round after 26 rows, so "text27" holds 900
    // times 'b', and a text returned under a neighbour's key would be noticed.
    std::vector<Write> rows = {{"Coins", 1250}, {"Music", 0.25f}, {"UserConsent", 1}};
    for (int i = 0; i < 200; ++i)
        rows.push_back({"text" + std::to_string(i), std::string(900, char('a' + i % 26))});
    rows.push_back({"UnlockedLevels", 7});
    rows.push_back({"PlayerUnlocked18", 1});
    return rows;
}

void MakeSave(const fs::path& database) {
    SqlitePreferenceStore store(database.parent_path());
    for (const Write& row : SaveRows()) Apply(store, row);
}

void ZeroPage(const fs::path& database, int page) {
    std::string bytes = ReadBytes(database);
    // The page must end before the file does, so this refuses the last page and anything past it.
    // Without the check, replace could make the file longer or throw.
    ASSERT_LT(size_t(page) * 4096, bytes.size());
    bytes.replace(size_t(page - 1) * 4096, 4096, std::string(4096, '\0'));
    WriteBytes(database, bytes);
}

// A save whose newest writes are still in its -wal, with a page of the main file zeroed.
void MakeSaveWithWal(const fs::path& database) {
    // The save is built in a folder of its own, because the -wal must be copied while a connection
    // is open. The folder is removed at the end, leaving only the database and its -wal for the
    // store to find.
    const fs::path source = database.parent_path() / "source";
    fs::create_directory(source);
    MakeSave(source / "prefs.sqlite3");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((source / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "PRAGMA wal_autocheckpoint=0;"
                 "UPDATE prefs SET value = 9999 WHERE key = 'Coins';"
                 "INSERT INTO prefs VALUES('VehicleUnlocked3', 'int', 1);",
                 nullptr, nullptr, nullptr);
    // Has to come before sqlite3_close: closing the last connection writes the -wal into the main
    // file and deletes it, and there would be nothing left to copy.
    for (const char* suffix : {"", "-wal"})
        fs::copy_file(source / ("prefs.sqlite3" + std::string(suffix)), database.string() + suffix);
    sqlite3_close(db);
    fs::remove_all(source);
    ZeroPage(database, 30);
}

TEST(SqlitePreferenceStore, AnUnreadableFileGivesUpTheRowsThatCanStillBeRead) {
    const std::vector<Write> save = SaveRows();
    const struct {
        const char* name;
        std::function<void(const fs::path& database)> make;
        // A lower bound, as damage may cost some rows. One lost page of texts costs up to four, so
        // 205 rows give 201, while the truncated file must give back at least 102.
        size_t atLeast;  // rows that must come back
        std::vector<Expected> also;
    } cases[] = {
        {"ZeroedPage",
         [](const fs::path& db) {
             MakeSave(db);
             ZeroPage(db, 30);
         },
         save.size() - 4,
         {}},
        {"GarbledPage",
         [](const fs::path& db) {
             MakeSave(db);
             std::string bytes = ReadBytes(db);
             bytes.replace(29 * 4096 + 8, 200, RandomBytes(200, 5));
             WriteBytes(db, bytes);
         },
         save.size() - 4,
         {}},
        {"TruncatedToTwoThirds",
         [](const fs::path& db) {
             MakeSave(db);
             // Works from left to right in whole numbers, which rounds down to a full page. A file
             // of 61 pages has 249856 bytes; two thirds are 166570, which is 40 pages and a part,
             // so it is cut to 163840.
             fs::resize_file(db, fs::file_size(db) * 2 / 3 / 4096 * 4096);
         },
         save.size() / 2,
         {}},
        {"NewestWritesInTheWal",
         MakeSaveWithWal,
         save.size() - 4,
         {{"Coins", 9999}, {"VehicleUnlocked3", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.Database());

        CaptureStderr();
        auto store = std::make_unique<SqlitePreferenceStore>(folder.path());
        const std::string log = GetCapturedStderr();
        ASSERT_EQ(MovedAside(folder.path()).size(), 1u) << log;
        ASSERT_TRUE(store->IsOpen());

        // Each row comes back as it was, or not at all.
        std::vector<Expected> back = c.also;
        for (const Write& row : save) {
            // "Coins" is 1250 in the save but 9999 in the -wal case. Without this test it would be
            // expected with both values and counted twice, and one of the two expectations would
            // fail.
            const bool overridden = std::any_of(
                c.also.begin(), c.also.end(), [&](const Expected& e) { return e.key == row.key; });
            if (!overridden && store->HasKey(row.key)) back.push_back(row);
        }
        EXPECT_GE(back.size(), c.atLeast);
        for (const Expected& expected : back) ExpectReads(*store, expected);
        EXPECT_EQ(prefstest::Lines(log), 1) << log;
        // The number logged must equal the number of rows found here. A row the store counted but
        // does not return, or one it holds under a key not expected here, makes the two differ.
        EXPECT_NE(log.find("the " + std::to_string(back.size()) + " preferences"),
                  std::string::npos)
            << log;

        // They are in the new file, and the copy read from is gone.
        store.reset();
        SqlitePreferenceStore reopened(folder.path());
        for (const Expected& expected : back) ExpectReads(reopened, expected);
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().string().find("salvage"), std::string::npos) << entry.path();
    }
}

// Files the store must use as they are: nothing moved, nothing said.
TEST(SqlitePreferenceStore, ReadableFilesAreUsedInPlace) {
    // The three files differ in what is already there. SQLite takes an empty file as an empty
    // database, the second lacks only the prefs table, and the third has it in capitals, which
    // SQLite treats as the same table name.
    const struct {
        const char* name;
        std::function<void(const fs::path& database)> make;
    } cases[] = {
        {"EmptyFile", [](const fs::path& db) { WriteBytes(db, ""); }},
        {"DatabaseWithoutPrefs",
         [](const fs::path& db) {
             MakeDatabase(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);");
         }},
        {"PrefsInCapitals",
         [](const fs::path& db) {
             MakeDatabase(db,
                          "CREATE TABLE PREFS(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                          "INSERT INTO PREFS VALUES('Coins', 'int', 12);");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.Database());
        CaptureStderr();
        {
            SqlitePreferenceStore store(folder.path());
            EXPECT_TRUE(store.IsOpen());
            store.SetInt("Sound", 1);
        }
        // Read after the block has closed the store, so a message written while closing would be
        // caught as well as one written while opening.
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_TRUE(MovedAside(folder.path()).empty());
        EXPECT_EQ(SqlitePreferenceStore(folder.path()).GetInt("Sound", 0), 1);
    }
}

// Formats local time as eight digits, a dash and six digits, the form MovedAside looks for. The
// result takes 15 characters and a terminator, well within the buffer.
std::string Stamp(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

TEST(SqlitePreferenceStore, MovingAsideNeverReplacesAnEarlierFile) {
    TempFolder folder;
    // Earlier files under every name the clock may give during this test.
    std::vector<std::pair<fs::path, std::string>> earlier;
    const std::time_t now = std::time(nullptr);
    // Makes seven files, from one second before now to five seconds after. With the plain name for
    // the current second already taken, the store has to find another name, such as one with a
    // number at the end.
    for (std::time_t t = now - 1; t <= now + 5; ++t) {
        fs::path path = folder.path() / ("prefs.sqlite3.unreadable-" + Stamp(t));
        earlier.emplace_back(path, "earlier " + Stamp(t));
        WriteBytes(path, earlier.back().second);
    }

    for (unsigned round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own seed, so its garbage can be told from that of the other round and
        // from the earlier files. Exactly one moved file must match it, and the second round must
        // not replace the first one's.
        const std::string garbage = RandomBytes(5000, 100 + round);
        WriteBytes(folder.Database(), garbage);
        CaptureStderr();
        SqlitePreferenceStore store(folder.path());
        GetCapturedStderr();
        EXPECT_TRUE(store.IsOpen());
        int copies = 0;
        for (const fs::path& path : MovedAside(folder.path())) copies += ReadBytes(path) == garbage;
        EXPECT_EQ(copies, 1);
    }
    for (const auto& [path, content] : earlier) EXPECT_EQ(ReadBytes(path), content) << path;
    // The seven earlier files and one from each round make nine.
    EXPECT_EQ(MovedAside(folder.path()).size(), earlier.size() + 2);
}

// True when this process can create files in a folder it has made read-only: root can.
bool PermissionsAreIgnored(const fs::path& readOnlyFolder) {
    const fs::path probe = readOnlyFolder / "probe";
    // The stream is a temporary that is destroyed at the end of the condition, so the probe is
    // closed before it is removed. When creation fails there is nothing to remove.
    if (!std::ofstream(probe)) return false;
    fs::remove(probe);
    return true;
}

TEST(SqlitePreferenceStore, ReadOnlyFolderDropsWritesWithoutCrashing) {
    TempFolder folder;
    const fs::path empty = folder.path() / "empty";
    const fs::path existing = folder.path() / "existing";
    fs::create_directory(empty);
    {
        // The folder does not exist yet, and the store creates it. The block closes the store so
        // that the bytes taken next are the settled content to compare with at the end.
        SqlitePreferenceStore store(existing);
        store.SetInt("Coins", 9);
    }
    const std::string before = ReadBytes(existing / "prefs.sqlite3");
    fs::permissions(existing / "prefs.sqlite3", fs::perms::owner_read);
    for (const fs::path& dir : {empty, existing}) {
        // Search permission stays, since without it the files inside could not be reached at all.
        // Taking away write permission stops SQLite from creating its side files as well as a new
        // database.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    if (PermissionsAreIgnored(empty)) GTEST_SKIP() << "file permissions are not enforced (root)";

    for (const fs::path& dir : {empty, existing}) {
        SCOPED_TRACE(dir.filename().string());
        CaptureStderr();
        SqlitePreferenceStore store(dir);
        // Read from the store instead of written here as a number, because the test asks only that
        // the refused write changes nothing. In the empty folder there is no "Coins", so this is
        // -1.
        const int coinsBefore = store.GetInt("Coins", -1);
        store.SetInt("Coins", 10);
        store.SetString("Name", "Bess");
        const std::string log = GetCapturedStderr();
        EXPECT_EQ(store.GetInt("Coins", -1), coinsBefore);
        EXPECT_FALSE(store.HasKey("Name"));
        EXPECT_NE(log.find("the data folder is read-only (Permission denied)"), std::string::npos)
            << log;
        // A dropped write is logged with its key, so that the loss can be traced, but its value
        // must stay out of the log.
        EXPECT_NE(log.find("\"Coins\""), std::string::npos) << log;
        EXPECT_NE(log.find("\"Name\""), std::string::npos) << log;
        EXPECT_EQ(log.find("Bess"), std::string::npos) << log;
        EXPECT_TRUE(MovedAside(dir).empty());
    }
    EXPECT_TRUE(ReadBytes(existing / "prefs.sqlite3") == before);
}

TEST(SqlitePreferenceStore, UnusableDataFolderDropsWritesWithoutCrashing) {
    TempFolder folder;
    WriteBytes(folder.path() / "file", "not a folder");
    CaptureStderr();
    // The parent is a regular file, so the folder cannot be created, whatever the user's
    // permissions. Unlike the read-only test, this one therefore needs no skip for root.
    SqlitePreferenceStore store(folder.path() / "file" / "data");
    const std::string openLog = GetCapturedStderr();
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(std::count(openLog.begin(), openLog.end(), '\n'), 1) << openLog;

    CaptureStderr();
    store.SetInt("Coins", 3);
    store.SetFloat("Music", 0.5f);
    store.SetString("adsData", "{}");
    store.DeleteKey("Coins");
    const std::string log = GetCapturedStderr();
    // One line for each of the four calls. The float is reported right away too, without waiting
    // for the float delay, and so is the deletion of a key that was not there.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_EQ(store.GetInt("Coins", -1), -1);
    EXPECT_FALSE(store.HasKey("Music"));
    EXPECT_EQ(ReadBytes(folder.path() / "file"), "not a folder");
}

// Lowers the file size limit for the life of the object, so writes past it fail as on a full
// disk (with SIGXFSZ ignored, write() fails with EFBIG instead of killing the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit is lowered, so no write can meet the limit while
        // the signal would still end the process. The destructor undoes the two steps in the
        // opposite order for the same reason.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit changes. A process may raise its soft limit again up to the hard one
        // without special rights, so the destructor can restore it. The limit holds for each file
        // the process writes, not just the database.
        lowered.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A real file system refusing to grow the file: the failed writes are kept, read back, said
// once without their values, and written once there is room again.
TEST(SqlitePreferenceStore, WritesPastAFullFileSystemAreKeptUntilThereIsRoom) {
    TempFolder folder;
    SqlitePreferenceStore store(folder.path());
    store.SetString("adsData", "old");
    // Comes to 1048589 bytes against a limit of 65536, so neither of the two writes below can fit.
    // The marker at the front is what the log is searched for.
    const std::string secret = "secret-marker" + std::string(1 << 20, 'v');

    std::string log;
    {
        FileSizeLimit limit(64 * 1024);
        CaptureStderr();
        store.SetString("adsData", secret);
        store.SetString("fresh", secret);
        // Fetched while the limit still holds, so the log covers the two failed writes alone. The
        // second failure must add no line, and only the first key is looked for.
        log = GetCapturedStderr();
    }
    EXPECT_EQ(prefstest::Lines(log), 1) << log;
    EXPECT_NE(log.find("\"adsData\""), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-marker"), std::string::npos);
    EXPECT_TRUE(store.GetString("adsData", "") == secret);
    EXPECT_TRUE(store.GetString("fresh", "") == secret);
    // A second store sees only what is on disk, where the last write that succeeded still stands.
    // The first store answers with the new value for the same key, which shows that it comes from
    // memory.
    EXPECT_EQ(SqlitePreferenceStore(folder.path()).GetString("adsData", ""), "old");

    // With room again, the next write takes the kept ones with it.
    store.SetInt("Coins", 8);
    // Opened while the first store is still open, so the kept writes must have been committed
    // along with "Coins" and not merely when the store closes.
    SqlitePreferenceStore reopened(folder.path());
    EXPECT_EQ(reopened.GetInt("Coins", 0), 8);
    EXPECT_TRUE(reopened.GetString("adsData", "") == secret);
    EXPECT_TRUE(reopened.GetString("fresh", "") == secret);
}

// ---------------------------------------------------------------------------------------------
// The process-wide store.

TEST(Preferences, IsAMemoryStoreUntilOneIsInstalled) {
    // The process-wide store outlives a single test, so this relies on no other test in the same
    // process having installed one earlier. The cast gives null for a store of any other kind.
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&platform::Preferences()), nullptr);
    platform::Preferences().SetInt("Coins", 5);
    EXPECT_EQ(platform::Preferences().GetInt("Coins", 0), 5);

    TempFolder folder;
    platform::InstallPreferences(std::make_unique<SqlitePreferenceStore>(folder.path()));
    EXPECT_FALSE(platform::Preferences().HasKey("Coins")) << "the old store was replaced";
    platform::Preferences().SetInt("Coins", 6);
    // A separate store on the same folder finds the 6, so the call through Preferences reached the
    // installed store and was committed without closing it.
    EXPECT_EQ(SqlitePreferenceStore(folder.path()).GetInt("Coins", 0), 6);

    // Takes the SQLite store out of use before its folder goes away at the end of the test.
    // Preferences must still return a usable store afterwards, and neither the 5 nor the 6 may be
    // left in it.
    platform::InstallPreferences(nullptr);
    EXPECT_FALSE(platform::Preferences().HasKey("Coins"));
}

}  // namespace
