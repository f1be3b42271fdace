// The web build's SQLite file system: the default one, with each successful sync followed by
// copying the data folder to the browser's storage (web/library.js coalesces the copies: one
// runs at a time, and a sync during one starts another after it).
#ifdef __EMSCRIPTEN__

#include "platform/prefs/WebStoreSync.h"

#include <sqlite3.h>

extern "C" {
void tillbrook_store_written();  // web/library.js
}

namespace platform {

namespace {
struct SyncFile {
    sqlite3_file header;  // pMethods: kMethods
    sqlite3_file* real;   // the default file system's file, just after this struct
};

sqlite3_vfs* Base(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<SyncFile*>(file)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (rc == SQLITE_OK) tillbrook_store_written();
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Version 2: the default file system's files have no memory-mapped reads here either.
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

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* sync = reinterpret_cast<SyncFile*>(file);
    sync->real = reinterpret_cast<sqlite3_file*>(sync + 1);
    const int rc = Base(vfs)->xOpen(Base(vfs), name, sync->real, flags, outFlags);
    file->pMethods = sync->real->pMethods ? &kMethods : nullptr;
    return rc;
}
}  // namespace

void InstallWebStoreSync() {
    static sqlite3_vfs vfs;
    if (vfs.zName) return;
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base) return;
    vfs = *base;
    vfs.szOsFile = static_cast<int>(sizeof(SyncFile)) + base->szOsFile;
    vfs.zName = "tillbrook-web";
    vfs.pAppData = base;
    vfs.xOpen = Open;
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
