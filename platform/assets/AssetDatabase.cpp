/*
 * Maps a kind and a relative path to one shared asset, through a cache keyed by kind and resolved
 * file name. Load, Find and Adopt all go through Resolve, so they agree on the key. On a cache
 * miss Load checks the file, runs the kind's loader and stores the result. One mutex guards both
 * the loader table and the cache; it is released while files are read, loaders run and dropped
 * assets are destroyed. A kind has to be registered before it is asked for, or Resolve gives an
 * empty path and these calls return null.
 */
#include "platform/assets/AssetDatabase.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Paths.h"

namespace platform {

bool IsSafeRelativePath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty path";
        return false;
    }
    if (path.front() == '/') {
        error = "absolute path; paths are relative to their folder";
        return false;
    }
    if (path.find('\\') != std::string_view::npos) {
        error = "contains a backslash; use '/'";
        return false;
    }
    size_t start = 0;
    // The bound is <= so that a trailing slash still yields a last, empty part: for "a/" the
    // second round starts at 2, equal to the size, and the path is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            error = part.empty() ? std::string("has an empty component")
                                 : "has a \"" + std::string(part) +
                                       "\" component; paths must stay inside their folder";
            return false;
        }
        start = end + 1;
    }
    return true;
}

AssetDatabase::AssetDatabase() {
    loaders_["AudioClip"] = {[](const std::filesystem::path& file, std::string& error) {
                                 auto clip = AudioClip::LoadWav(file, &error);
                                 // The caller names the path already; keep only the reason.
                                 const std::string prefix = file.string() + ": ";
                                 if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
                                 return std::shared_ptr<Asset>(std::move(clip));
                             },
                             {},
                             {},
                             {}};
}

AssetDatabase& AssetDatabase::Instance() {
    static AssetDatabase database;
    return database;
}

void AssetDatabase::RegisterLoader(std::string kind, Loader loader, AssetLocation location) {
    std::lock_guard lock(mutex_);
    // Replaces the whole registration, so the remembered folder is cleared and the next Resolve
    // works it out from the new location. Assets already cached under this kind stay.
    loaders_[std::move(kind)] = Registration{std::move(loader), std::move(location), {}, {}};
}

bool AssetDatabase::HasLoader(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    return loaders_.find(kind) != loaders_.end();
}

std::filesystem::path AssetDatabase::Resolve(const std::filesystem::path& packageRoot,
                                             std::string_view kind, std::string_view path,
                                             std::string& error) const {
    std::filesystem::path folder;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        auto it = loaders_.find(kind);
        if (it == loaders_.end()) {
            error = "no loader for assets of kind " + std::string(kind);
            return {};
        }
        const Registration& r = it->second;
        // The remembered folder serves one root at a time; asking for another root recomputes it.
        // These fields are mutable and written from a const method, so they may only be touched
        // under the lock.
        if (r.lastRoot.native() != packageRoot.native() || r.lastFolder.empty()) {
            // The empty last component leaves a trailing separator, so the name can simply be
            // appended below: "/pkg" and "assets" give "/pkg/assets/", then "/pkg/assets/a.wav".
            r.lastFolder = (packageRoot / r.location.folder / "").lexically_normal();
            r.lastRoot = packageRoot;
        }
        folder = r.lastFolder;
        name.reserve(path.size() + r.location.extension.size());
        name.append(path).append(r.location.extension);
    }
    // The caller's path is checked without the added extension, and after the kind, so an unknown
    // kind is the error reported when both are wrong.
    if (!IsSafeRelativePath(path, error)) return {};
    // A safe path has no "", "." or ".." component: below a normal folder it is normal.
    if (folder.empty() || folder == ".") return name;
    folder += name;
    return folder;
}

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view kind, std::string_view path,
                                           std::string& error) {
    return Load(PackageRoot(), kind, path, error);
}

std::shared_ptr<Asset> AssetDatabase::Load(const std::filesystem::path& packageRoot,
                                           std::string_view kind, std::string_view path,
                                           std::string& error, AssetFailure* failure) {
    AssetFailure ignored;
    AssetFailure& why = failure ? *failure : ignored;
    // Stands for every early return until the loader runs; later steps overwrite it.
    why = AssetFailure::kRequest;
    const std::filesystem::path file = Resolve(packageRoot, kind, path, error);
    if (file.empty()) return nullptr;
    Key key{std::string(kind), file.string()};
    Loader loader;
    {
        std::lock_guard lock(mutex_);
        if (auto it = assets_.find(key); it != assets_.end()) {
            why = AssetFailure::kNone;
            return it->second;
        }
        // The look-up cannot miss: Resolve found the kind and entries are never removed. The
        // loader is copied so that it can run after the lock is released, even if the kind is
        // registered again meanwhile.
        loader = loaders_.find(kind)->second.loader;
    }
    std::error_code ec;
    // A directory, or a file whose status cannot be read, ends here too, since the error code form
    // returns false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "file not found";
        return nullptr;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "file cannot be read: " + ec.message();
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        error = "file is " + std::to_string(size) + " bytes, over the limit of " +
                std::to_string(kMaxFileBytes);
        return nullptr;
    }
    // The lock is not held here: loaders load the assets they refer to.
    why = AssetFailure::kContents;
    std::shared_ptr<Asset> asset;
    try {
        asset = loader(file, error);
    } catch (const std::exception& e) {
        error = std::string("loader failed: ") + e.what();
        asset = nullptr;
    }
    if (!asset) {
        if (error.empty()) error = "the loader gave no asset";
        return nullptr;
    }
    if (asset->Kind() != kind) {
        error = std::string("loaded as ") + asset->Kind() + ", not " + std::string(kind);
        return nullptr;
    }
    // Named before it enters the cache, so no other thread can get it from there unnamed.
    asset->AssetName(std::string(path));
    why = AssetFailure::kNone;
    std::lock_guard lock(mutex_);
    // Another thread may have loaded it meanwhile: the first one stays, so everyone shares it.
    auto [it, inserted] = assets_.emplace(std::move(key), std::move(asset));
    return it->second;
}

std::shared_ptr<Asset> AssetDatabase::Find(const std::filesystem::path& packageRoot,
                                           std::string_view kind, std::string_view path) const {
    std::string error;
    const std::filesystem::path file = Resolve(packageRoot, kind, path, error);
    if (file.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = assets_.find(Key{std::string(kind), file.string()});
    return it == assets_.end() ? nullptr : it->second;
}

std::shared_ptr<Asset> AssetDatabase::Adopt(const std::filesystem::path& packageRoot,
                                            std::string_view kind, std::string_view path,
                                            std::shared_ptr<Asset> asset) {
    std::string error;
    const std::filesystem::path file = Resolve(packageRoot, kind, path, error);
    if (file.empty() || !asset || asset->Kind() != kind) return nullptr;
    asset->AssetName(std::string(path));
    std::lock_guard lock(mutex_);
    // If the key is already present, emplace leaves the cached asset in place and that one is
    // returned, not the caller's.
    auto [it, inserted] = assets_.emplace(Key{std::string(kind), file.string()}, std::move(asset));
    return it->second;
}

void AssetDatabase::Preload(const std::filesystem::path& packageRoot,
                            std::span<const Request> requests, unsigned threads) {
    std::vector<const Request*> missing;
    for (const Request& r : requests)
        if (!Find(packageRoot, r.kind, r.path)) missing.push_back(&r);
    if (missing.empty()) return;
    std::atomic<size_t> next{0};
    // Each index is handed out once, so the threads share the list without a lock. A request
    // listed twice may be loaded twice, but Load keeps only the first result.
    auto work = [&] {
        std::string error;
        for (size_t i; (i = next.fetch_add(1)) < missing.size();)
            Load(packageRoot, missing[i]->kind, missing[i]->path, error);
    };
    // The calling thread works too, hence one less on both sides: 4 threads and 3 missing assets
    // give 2 helpers. With 0 or 1 threads everything runs here.
    const size_t helpers = std::min<size_t>(threads ? threads - 1 : 0, missing.size() - 1);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to be had: this one does the rest.
    }
    work();
    // Helpers use this function's locals by reference, so they must be joined before it returns,
    // including those started before a thread failed to start.
    for (std::thread& t : pool) t.join();
}

size_t AssetDatabase::ReleaseUnused() {
    // Releasing one asset (a template) may leave the assets it held unused too.
    std::vector<std::shared_ptr<Asset>> dropped;
    size_t total = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            for (auto it = assets_.begin(); it != assets_.end();) {
                // A count of 1 means only the cache holds it, and the lock keeps Load and Find
                // from handing out another reference meanwhile.
                if (it->second.use_count() == 1) {
                    dropped.push_back(std::move(it->second));
                    it = assets_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (dropped.empty()) return total;
        total += dropped.size();
        // If A held the last outside reference to B, B's count falls to 1 here and the next pass
        // takes it: the total is then 2. The loop ends with a pass that drops nothing.
        dropped.clear();  // destroyed outside the lock
    }
}

size_t AssetDatabase::LoadedCount() const {
    std::lock_guard lock(mutex_);
    return assets_.size();
}

}  // namespace platform
