// The SQLite store on a failing device: a full disk and a data folder that cannot be written,
// made through a fault-injecting VFS so that they hold for root too.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/platform/FaultVfs.h"
#include "tests/platform/PrefsTestKit.h"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;
using prefstest::Lines;
using prefstest::TempFolder;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using vfstest::FaultVfs;

// Leaves the clock and the float interval at their defaults. The VFS is looked up by name, so a
// FaultVfs has to exist before this is called.
std::unique_ptr<SqlitePreferenceStore> OpenFaulted(const fs::path& folder) {
    return std::make_unique<SqlitePreferenceStore>(
        folder, SqlitePreferenceStore::Options{.vfs = FaultVfs::kName});
}

// The run's reward while the disk is full: kept, read back, written when the disk takes it.
TEST(SqlitePreferenceStoreFullDisk, FailedWritesAreKeptAndWrittenLater) {
    // Each case takes the owning pointer by reference, so it can either write once more or destroy
    // the store. The last column says whether the pending values should then be in the file.
    const struct {
        const char* name;
        bool roomAgain;
        std::function<void(std::unique_ptr<SqlitePreferenceStore>&)> then;
        bool written;
    } cases[] = {
        {"ByTheNextWrite", true, [](auto& store) { store->SetInt("Quality", 2); }, true},
        {"WhenClosed", true, [](auto& store) { store.reset(); }, true},
        {"NotWhenStillFullAtClose", false, [](auto& store) { store.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Declared before the store so that it is destroyed after it: in ByTheNextWrite the store
        // is still open when the pass ends and closes through this VFS.
        FaultVfs vfs;
        // A still clock: the second volume waits in memory, so the first failure is a batch.
        auto store = std::make_unique<SqlitePreferenceStore>(
            folder.path(),
            SqlitePreferenceStore::Options{.vfs = FaultVfs::kName, .clock = [] { return 0.0; }});
        store->SetInt("Coins", 100);
        store->SetString("adsData", "old");
        store->SetInt("PlayerUnlocked3", 1);
        // 0.5 goes to the file at once, while 0.6 stays in memory because the clock never moves.
        // That is why the file holds 0.5 if nothing later gets through.
        store->SetFloat("Music", 0.5f);
        store->SetFloat("Music", 0.6f);

        vfs.SetDiskFull(true);
        CaptureStderr();
        // This progress write takes the waiting 0.6 along, so Coins and Music fail together; the
        // log must still name Coins, the key of the call.
        store->SetInt("Coins", 150);
        store->SetInt("Coins", 250);
        store->SetString("adsData", "secret-config");
        store->DeleteKey("PlayerUnlocked3");
        store->SetInt("VehicleUnlocked1", 1);
        const std::string log = GetCapturedStderr();
        // Five calls ran against the full disk, yet only the first failure may print a line.
        EXPECT_EQ(Lines(log), 1) << log;
        EXPECT_NE(log.find("full"), std::string::npos) << log;
        EXPECT_NE(log.find("\"Coins\""), std::string::npos) << "the call that failed: " << log;
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
        // Reads see what was asked; the file has what it had.
        EXPECT_EQ(store->GetInt("Coins", 0), 250);
        EXPECT_EQ(store->GetString("adsData", ""), "secret-config");
        EXPECT_FALSE(store->HasKey("PlayerUnlocked3"));
        EXPECT_EQ(store->GetInt("VehicleUnlocked1", 0), 1);
        EXPECT_EQ(store->GetFloat("Music", 0), 0.6f);
        // A second, temporary store on the default VFS reads the file itself, past the pending
        // values of the first, and still finds the 100 written before the disk filled.
        EXPECT_EQ(SqlitePreferenceStore(folder.path()).GetInt("Coins", 0), 100);

        vfs.SetDiskFull(!c.roomAgain);
        CaptureStderr();
        c.then(store);
        const std::string laterLog = GetCapturedStderr();
        // Writing the backlog is silent. Closing while the disk is still full adds one line, since
        // those values are then lost.
        EXPECT_EQ(Lines(laterLog), c.written ? 0 : 1) << laterLog;

        // In ByTheNextWrite the first store is still open here, so the values must have reached
        // the file through the SetInt of Quality, not through closing.
        SqlitePreferenceStore reopened(folder.path());
        EXPECT_EQ(reopened.GetInt("Coins", 0), c.written ? 250 : 100);
        EXPECT_EQ(reopened.GetString("adsData", ""), c.written ? "secret-config" : "old");
        EXPECT_EQ(reopened.HasKey("PlayerUnlocked3"), !c.written);
        EXPECT_EQ(reopened.GetInt("VehicleUnlocked1", 0), c.written ? 1 : 0);
        EXPECT_EQ(reopened.GetFloat("Music", 0), c.written ? 0.6f : 0.5f);
    }
}

// A store that cannot write says why in its line, and leaves the file as it was.
TEST(SqlitePreferenceStoreReadOnly, TheLineNamesWhatCannotBeWritten) {
    const struct {
        const char* name;
        bool withFile;
        bool fileReadOnly;  // else the folder
        const char* cause;
    } cases[] = {
        {"EmptyFolder", false, false, "the data folder is read-only (Permission denied)"},
        {"FolderWithAFile", true, false, "the data folder is read-only (Permission denied)"},
        {"ReadOnlyFile", true, true, "the file is read-only (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The temporary store uses the default VFS and closes at the end of the statement, so the
        // file is complete before any fault is set up.
        if (c.withFile) SqlitePreferenceStore(folder.path()).SetInt("Coins", 9);
        const std::string before = prefstest::ReadBytes(folder.Database());
        FaultVfs vfs;
        vfs.MakeReadOnly(c.fileReadOnly ? folder.Database() : folder.path());

        CaptureStderr();
        auto store = OpenFaulted(folder.path());
        const std::string log = GetCapturedStderr();
        EXPECT_FALSE(store->IsOpen());
        EXPECT_EQ(Lines(log), 1) << log;
        EXPECT_NE(log.find(c.cause), std::string::npos) << log;
        // SQLite's own general wording must not stand in for the specific cause.
        for (const char* generic : {"unable to open", "readonly database", "format"})
            EXPECT_EQ(log.find(generic), std::string::npos) << log;
        // Closed before the folder is inspected, so that the checks below also cover whatever
        // closing does.
        store.reset();
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().string().find("unreadable"), std::string::npos);
        // With EmptyFolder the failed open must not leave a new file behind; in the other cases
        // the file must still be there, byte for byte.
        EXPECT_EQ(fs::exists(folder.Database()), c.withFile);
        EXPECT_TRUE(prefstest::ReadBytes(folder.Database()) == before);
    }
}

}  // namespace
