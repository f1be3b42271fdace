#include "platform/prefs/Preferences.h"

#include <utility>

#include "platform/prefs/MemoryPreferenceStore.h"

namespace platform {

namespace {

// A function-local static, so the store exists before any static initialiser asks for it.
std::unique_ptr<PreferenceStore>& InstalledStore() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}

}  // namespace

PreferenceStore& Preferences() {
    return *InstalledStore();
}

void InstallPreferences(std::unique_ptr<PreferenceStore> store) {
    if (!store) store = std::make_unique<MemoryPreferenceStore>();
    InstalledStore() = std::move(store);
}

}  // namespace platform
