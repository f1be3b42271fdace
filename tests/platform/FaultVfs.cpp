/*
 * Puts a layer over SQLite's default VFS that can refuse writes, report a full disk, treat paths
 * as read-only and cut the power at a chosen write. SQLite calls the functions in kMethods and the
 * VFS table, which apply the faults of the active FaultVfs and pass the rest on to the real VFS.
 * For each named file a log keeps the bytes changed since its last sync. RestoreToLastSync uses
 * these logs to bring the files on disk back to what was synced. The FaultVfs has to exist before
 * a database is opened through it, since opening starts a file's log.
 */
#include "tests/platform/FaultVfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vfstest {

namespace {

namespace fs = std::filesystem;

// The FaultVfs whose faults apply, not owned. The constructor sets it and the destructor clears
// it, so one is meant to live at a time.
FaultVfs* gActive = nullptr;

// The file the VFS hands out: ours in front, the default VFS's own right behind it.
struct FaultFile {
    // Has to come first: SQLite holds a pointer to this member, and AsFault casts it back to the
    // whole struct.
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;  // null for SQLite's nameless temp files, which are never faulted
};

// A null name asks SQLite for its default VFS. Ours is registered without becoming the default, so
// this cannot find our own layer and call itself.
sqlite3_vfs* Real() {
    static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    return real;
}

FaultFile* AsFault(sqlite3_file* file) {
    return reinterpret_cast<FaultFile*>(file);
}
sqlite3_file* RealOf(sqlite3_file* file) {
    return AsFault(file)->real;
}

std::string Folder(const std::string& path) {
    return fs::path(path).parent_path().string();
}

// The faults apply to named files while a FaultVfs is active.
FaultVfs* Faulting(sqlite3_file* file) {
    return AsFault(file)->path ? gActive : nullptr;
}

int64_t SizeOf(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    return size;
}

// Keeps the bytes in [from, to) that a write or truncation is about to change, as far as
// they are part of the synced file.
void Remember(FaultVfs::FileLog& log, sqlite3_file* real, int64_t from, int64_t to) {
    to = std::min({to, log.syncedSize, SizeOf(real)});
    if (from >= to) return;
    std::string bytes(static_cast<size_t>(to - from), '\0');
    real->pMethods->xRead(real, bytes.data(), int(bytes.size()), from);
    // Appended in the order of the changes, which the restore relies on when it goes through them
    // backwards.
    log.undo.push_back({from, std::move(bytes)});
}

// Frees the path made in Open, whatever the real close returns. The struct itself lies in memory
// that SQLite provides.
int Close(sqlite3_file* file) {
    int rc = RealOf(file)->pMethods->xClose(RealOf(file));
    delete AsFault(file)->path;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return RealOf(file)->pMethods->xRead(RealOf(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (FaultVfs* vfs = Faulting(file)) {
        // Asked before the disk-full check, so a write refused for lack of space still counts
        // toward the chosen cut.
        if (!vfs->PowerOnForWrite()) {
            vfs->lastErrno_ = EIO;
            return SQLITE_IOERR_WRITE;
        }
        if (vfs->diskFull_) return SQLITE_FULL;
        // The old bytes have to be read before the real write replaces them. Open has made the log
        // entry, so the last two arguments count only for a path without one.
        Remember(vfs->Log(*AsFault(file)->path, false, 0), RealOf(file), offset, offset + amount);
    }
    return RealOf(file)->pMethods->xWrite(RealOf(file), data, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (FaultVfs* vfs = Faulting(file)) {
        if (vfs->cut_) return SQLITE_IOERR_TRUNCATE;
        if (vfs->diskFull_) return SQLITE_FULL;
        // Keeps the tail that is about to be cut off, from the new size to the present end. If the
        // file grows instead, the range is empty and nothing is kept. Truncations are not counted
        // as writes.
        Remember(vfs->Log(*AsFault(file)->path, false, 0), RealOf(file), size,
                 SizeOf(RealOf(file)));
    }
    return RealOf(file)->pMethods->xTruncate(RealOf(file), size);
}

int Sync(sqlite3_file* file, int flags) {
    FaultVfs* vfs = Faulting(file);
    if (!vfs) return RealOf(file)->pMethods->xSync(RealOf(file), flags);
    if (vfs->cut_) return SQLITE_IOERR_FSYNC;
    ++vfs->syncs_;
    FaultVfs::FileLog& log = vfs->Log(*AsFault(file)->path, false, 0);
    // Nothing is flushed to the device. The sync just declares the present content to be what a
    // power cut leaves, so the kept bytes are no longer needed.
    log.syncedSize = SizeOf(RealOf(file));
    log.neverSynced = false;
    log.undo.clear();
    return SQLITE_OK;
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealOf(file)->pMethods->xFileSize(RealOf(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return RealOf(file)->pMethods->xLock(RealOf(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return RealOf(file)->pMethods->xUnlock(RealOf(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return RealOf(file)->pMethods->xCheckReservedLock(RealOf(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return RealOf(file)->pMethods->xFileControl(RealOf(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return RealOf(file)->pMethods->xSectorSize(RealOf(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return RealOf(file)->pMethods->xDeviceCharacteristics(RealOf(file));
}

// In a folder that cannot be written, a missing -shm cannot be made: what SQLite reports
// for a WAL database there.
int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
    if (FaultVfs* vfs = Faulting(file)) {
        const std::string& path = *AsFault(file)->path;
        if (vfs->IsReadOnly(Folder(path)) && !fs::exists(path + "-shm"))
            return SQLITE_READONLY_CANTINIT;
    }
    return RealOf(file)->pMethods->xShmMap(RealOf(file), page, pageSize, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return RealOf(file)->pMethods->xShmLock(RealOf(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    RealOf(file)->pMethods->xShmBarrier(RealOf(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return RealOf(file)->pMethods->xShmUnmap(RealOf(file), deleteFlag);
}

// The entries go by position. Version 2 includes the shared-memory calls that WAL needs and tells
// SQLite not to use the last two, which belong to version 3.
const sqlite3_io_methods kMethods = {
    2,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultFile* fault = AsFault(file);
    // SQLite calls xClose after a failed open if pMethods is set. It stays null until the real
    // open has succeeded, so a failure cannot lead to Close on a half-made file.
    fault->base.pMethods = nullptr;
    // The real file's struct lies directly behind ours in the same block, for which szOsFile in
    // RegisterOnce asks enough room.
    fault->real = reinterpret_cast<sqlite3_file*>(fault + 1);
    fault->path = nullptr;
    // Has to be found out before the real open, which may create the file.
    const bool existed = name && ::access(name, F_OK) == 0;
    if (gActive && name && (flags & SQLITE_OPEN_READWRITE)) {
        if (!existed && gActive->IsReadOnly(Folder(name))) {
            gActive->lastErrno_ = EACCES;
            return SQLITE_CANTOPEN;
        }
        // An existing read-only file is opened for reading instead of refused. The create flag
        // goes as well, since it is valid only together with read-write.
        if (existed && gActive->IsReadOnly(name))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = Real()->xOpen(Real(), name, fault->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    fault->base.pMethods = &kMethods;
    if (name) {
        // A copy of our own, freed in Close.
        fault->path = new std::string(name);
        // A file that existed counts as synced at its present size, a new one as never synced.
        if (gActive) gActive->Log(*fault->path, !existed, SizeOf(fault->real));
    }
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (gActive) {
        if (gActive->cut_) return SQLITE_IOERR_DELETE;
        if (gActive->IsReadOnly(Folder(name))) {
            gActive->lastErrno_ = EACCES;
            return SQLITE_IOERR_DELETE;
        }
        gActive->Forget(name);  // a deletion is taken as durable at once
    }
    return Real()->xDelete(Real(), name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    // Just the question whether a file can be written is answered here. The call itself succeeds,
    // so the answer goes into the out parameter and the result is SQLITE_OK.
    if (gActive && flags == SQLITE_ACCESS_READWRITE && gActive->IsReadOnly(name)) {
        gActive->lastErrno_ = EACCES;
        *out = 0;
        return SQLITE_OK;
    }
    return Real()->xAccess(Real(), name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Real()->xFullPathname(Real(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return Real()->xDlOpen(Real(), name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    Real()->xDlError(Real(), size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Real()->xDlSym(Real(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    Real()->xDlClose(Real(), handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return Real()->xRandomness(Real(), size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return Real()->xSleep(Real(), microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return Real()->xCurrentTime(Real(), out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    // An injected error hides the real one and stays until RestoreToLastSync clears it.
    if (gActive && gActive->lastErrno_) return gActive->lastErrno_;
    return Real()->xGetLastError(Real(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return Real()->xCurrentTimeInt64(Real(), out);
}

// SQLite keeps the pointer to the table, so the table is static and lives as long as the process.
// The second static makes the registration happen once however many FaultVfs are built. The 0
// leaves the default VFS as it is.
void RegisterOnce() {
    static sqlite3_vfs vfs = {
        2,
        int(sizeof(FaultFile)) + Real()->szOsFile,
        Real()->mxPathname,
        nullptr,
        FaultVfs::kName,
        nullptr,
        Open,
        Delete,
        Access,
        FullPathname,
        DlOpen,
        DlError,
        DlSym,
        DlClose,
        Randomness,
        Sleep,
        CurrentTime,
        GetLastError,
        CurrentTimeInt64,
        nullptr,
        nullptr,
        nullptr,
    };
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    (void)registered;
}

}  // namespace

FaultVfs::FaultVfs() {
    RegisterOnce();
    gActive = this;
}

FaultVfs::~FaultVfs() {
    gActive = nullptr;
}

FaultVfs* FaultVfs::Active() {
    return gActive;
}

void FaultVfs::MakeReadOnly(const std::filesystem::path& path) {
    // Paths are compared as exact text, so they have to be spelled as SQLite passes them. Marking
    // a folder stops files from being created or deleted in it but does not mark the files already
    // there.
    readOnly_.insert(path.string());
}

bool FaultVfs::IsReadOnly(const std::string& path) const {
    return readOnly_.count(path) > 0;
}

FaultVfs::FileLog& FaultVfs::Log(const std::string& path, bool created, int64_t size) {
    // The arguments are used just for a path not seen before. Reopening a file keeps its old log,
    // so unsynced changes made before it was closed can still be undone.
    auto [it, added] = files_.try_emplace(path);
    if (added) {
        it->second.syncedSize = created ? 0 : size;
        it->second.neverSynced = created;
    }
    return it->second;
}

// Counts the write and tells whether it may go ahead. With cutAt_ at 3, writes 1 and 2 pass, and
// the third and those after it fail. A negative cutAt_ means no cut is planned.
bool FaultVfs::PowerOnForWrite() {
    ++writes_;
    if (cutAt_ >= 0 && writes_ >= cutAt_) cut_ = true;
    return !cut_;
}

// Works on the files by path with descriptors of its own, and leaves the databases' open handles
// alone.
void FaultVfs::RestoreToLastSync() {
    for (auto& [path, log] : files_) {
        // A file created but not synced would be lost with the power, so it is removed whole.
        if (log.neverSynced) {
            ::unlink(path.c_str());
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0) continue;
        // Goes from the newest change to the oldest. If a byte went from A to B to C, the log
        // holds A and then B. Writing B first and A last leaves A, the synced value. The
        // truncation after the loop drops what was added beyond the synced size.
        for (auto undo = log.undo.rbegin(); undo != log.undo.rend(); ++undo) {
            (void)!::pwrite(fd, undo->bytes.data(), undo->bytes.size(), undo->offset);
        }
        (void)!::ftruncate(fd, log.syncedSize);
        ::close(fd);
    }
    // The files now equal their synced state, so the logs start afresh and the power is on again.
    // The write and sync counts, the full disk and the read-only paths stay as they were.
    files_.clear();
    cut_ = false;
    cutAt_ = -1;
    lastErrno_ = 0;
}

}  // namespace vfstest
