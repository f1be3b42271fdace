#pragma once

#include <memory>

#include "platform/prefs/PreferenceStore.h"

namespace platform {

// The process-wide preference store (a service locator).
//
// Preferences() is a plain lookup, cheap enough to call at every read. Until a store is
// installed it is a MemoryPreferenceStore, so tests and tools work without a data folder and
// nothing reaches the disk. The app installs a SqlitePreferenceStore at start-up.
//
// Do not keep the returned reference across InstallPreferences: the old store is destroyed.
// Main thread only.
PreferenceStore& Preferences();

// Replaces the process-wide store, destroying the old one (a SqlitePreferenceStore writes what
// it still holds in memory and closes its file). A null store installs a fresh, empty
// MemoryPreferenceStore.
void InstallPreferences(std::unique_ptr<PreferenceStore> store);

}  // namespace platform
