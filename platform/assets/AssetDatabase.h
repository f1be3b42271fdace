#pragma once
// The process-wide asset store: each asset is loaded once by (kind, package, path) and shared
// by everyone who asks, for the life of the process (or until ReleaseUnused finds nobody else
// holding it). One loader per kind turns a file into an asset.
//
// Paths are relative to the kind's folder inside the package (assets/ unless the loader was
// registered with another) and must stay inside it: absolute paths, empty paths and ".."
// components are refused. Files over kMaxFileBytes are refused before their loader runs.
// Thread-safe; a loader may load other assets (templates load the assets they refer to).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/Asset.h"

namespace platform {

// Where a kind's files live: `folder` below the package root, `extension` appended to the
// path the caller names (templates: "scenes/templates" and ".json").
struct AssetLocation {
    std::string folder = "assets";
    std::string extension;
};

// Why a load gave no asset: the request (unknown kind, unsafe path, no such file, too large)
// or the file itself (its loader refused what it holds), which is the asset file's problem
// however many places name it.
enum class AssetFailure { kNone, kRequest, kContents };

class AssetDatabase {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

    // Turns the file at `file` (absolute) into an asset; null with a one-line reason in `error`.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file,
                                                        std::string& error)>;

    // The one database of the process. Knows "AudioClip" (WAV files below assets/) from the
    // start; the layers above register theirs before main runs: "Template"
    // (scenes/templates/<name>.json) from the scene layer, render and animation assets.
    static AssetDatabase& Instance();

    // Sets (or replaces) the loader of a kind. Call at start-up, before loads of that kind.
    void RegisterLoader(std::string kind, Loader loader, AssetLocation location = {});
    bool HasLoader(std::string_view kind) const;

    // The asset of that kind at `path` in the package (default: PackageRoot()). Cached after
    // the first success; a failure is not cached. Null with a one-line reason in `error` (the
    // path itself is not repeated) when the kind has no loader, the path is unsafe, the file
    // is missing or too large, or the loader fails; `failure`, when given, says which of the
    // two it was. Costs a map look-up once loaded; the first call reads the file.
    std::shared_ptr<Asset> Load(std::string_view kind, std::string_view path, std::string& error);
    std::shared_ptr<Asset> Load(const std::filesystem::path& packageRoot, std::string_view kind,
                                std::string_view path, std::string& error,
                                AssetFailure* failure = nullptr);
    template <class T>
    std::shared_ptr<T> Load(std::string_view path, std::string& error) {
        return std::dynamic_pointer_cast<T>(Load(T::StaticKind, path, error));
    }

    // Loads those of these (kind, path) assets not cached yet, spread over up to `threads`
    // threads, and returns once all are done. A failure is left for the caller's own Load to
    // report. Worth it only for several assets at a time (a scene's, before it is built).
    struct Request {
        std::string kind, path;
    };
    void Preload(const std::filesystem::path& packageRoot, std::span<const Request> requests,
                 unsigned threads);

    // The file a (kind, path) names, or empty with the reason when the kind is unknown or the
    // path unsafe. Touches no file.
    std::filesystem::path Resolve(const std::filesystem::path& packageRoot, std::string_view kind,
                                  std::string_view path, std::string& error) const;

    // The asset already cached under (kind, path), or null. Reads no file.
    std::shared_ptr<Asset> Find(const std::filesystem::path& packageRoot, std::string_view kind,
                                std::string_view path) const;
    // Caches `asset`, made from that file's contents some other way (a compiled form), as if
    // loaded from it, and returns the cached one: an asset loaded meanwhile stays, so
    // everyone shares it. Null when the kind is unknown or the path unsafe.
    std::shared_ptr<Asset> Adopt(const std::filesystem::path& packageRoot, std::string_view kind,
                                 std::string_view path, std::shared_ptr<Asset> asset);

    // Drops every cached asset that nobody outside the database holds; returns how many.
    size_t ReleaseUnused();
    // Assets cached now.
    size_t LoadedCount() const;

private:
    AssetDatabase();

    struct Registration {
        Loader loader;
        AssetLocation location;
        // The kind's folder in the package last asked for, normalised: a load names it again
        // and again, and normalising the whole path each time was a good part of a load.
        mutable std::filesystem::path lastRoot, lastFolder;
    };
    // (kind, absolute file)
    using Key = std::tuple<std::string, std::string>;

    mutable std::mutex mutex_;
    std::map<std::string, Registration, std::less<>> loaders_;
    std::map<Key, std::shared_ptr<Asset>> assets_;
};

// True when `path` is a relative path with no empty, "." or ".." component and no backslash:
// one that cannot leave the folder it is resolved in. Sets `error` when not.
bool IsSafeRelativePath(std::string_view path, std::string& error);

}  // namespace platform
