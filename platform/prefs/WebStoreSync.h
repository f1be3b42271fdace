#pragma once
// The web build's data folder lives in the browser's storage (IndexedDB), mirrored in memory
// while the page runs. InstallWebStoreSync makes SQLite's default file system one that, after
// every sync SQLite asks for (each committed write of the store), copies the folder to the
// browser's storage, so a commit outlives the tab. Web build only.

namespace platform {

void InstallWebStoreSync();

}  // namespace platform
