#pragma once
// An SQLite VFS over the default one that a test can make fail as a device does: a full
// disk, paths that cannot be written, and a power cut.
//
// The power cut is modelled as SQLite's own crash tests model it: whatever was written to a
// file since its last xSync is lost, file by file (the -wal and -journal files too); what
// was synced stays. Every write and truncation is recorded with the bytes it replaced, so the
// files can be put back as they were at their last sync. xSync itself does not reach the
// disk: the model decides what survives, and the tests stay fast.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vfstest {

class FaultVfs {
public:
    static constexpr const char* kName = "tillbrook-fault";

    // Registers the VFS (once per process) and makes this object the one it reports to.
    // One at a time. Connections opened through kName without one pass everything through.
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // While set, every write and truncation fails with SQLITE_FULL.
    void SetDiskFull(bool full) { diskFull_ = full; }
    // A folder or file that cannot be written: files cannot be created in a folder, a file
    // opens read-only, and xAccess says so (errno EACCES), as for a user without the rights.
    void MakeReadOnly(const std::filesystem::path& path);

    // The power goes at the nth write from now (1 for the next one): that write and every
    // write, truncation, sync and deletion after it fail with SQLITE_IOERR.
    void CutPowerAtWrite(int64_t n) { cutAt_ = writes_ + n; }
    bool PowerIsCut() const { return cut_; }
    // Puts every file written through this VFS back as it was at its last sync (a file
    // created and never synced goes) and turns the power on again. Call with no connection
    // open.
    void RestoreToLastSync();

    int64_t Writes() const { return writes_; }
    int64_t Syncs() const { return syncs_; }

    // --- Used by the VFS methods.
    struct Undo {
        int64_t offset;
        std::string bytes;  // what was there before
    };
    struct FileLog {
        int64_t syncedSize = 0;
        bool neverSynced = false;  // created by a connection of this test and never synced
        std::vector<Undo> undo;    // since the last sync, oldest first
    };
    static FaultVfs* Active();
    bool IsReadOnly(const std::string& path) const;
    FileLog& Log(const std::string& path, bool created, int64_t size);
    void Forget(const std::string& path) { files_.erase(path); }
    // Counts a write; false when the power is, or has just gone, off.
    bool PowerOnForWrite();
    bool diskFull_ = false;
    bool cut_ = false;
    int64_t writes_ = 0;
    int64_t syncs_ = 0;
    int lastErrno_ = 0;

private:
    int64_t cutAt_ = -1;
    std::set<std::string> readOnly_;
    std::map<std::string, FileLog> files_;
};

}  // namespace vfstest
