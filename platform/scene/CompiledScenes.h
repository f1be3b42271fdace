#pragma once
// The package's scenes in a checked, compiled form: every scene file that passes the
// SceneValidator, with the templates it uses, written as blueprints in one file at build time
// (`tillbrook compile-scenes`), so a load skips parsing and checking the JSON. The file
// records the digest of the package's scene files and of this executable's reflection; a
// scene is read from it only when both still match, so a missing or stale file leaves the
// caller on the validated JSON path and costs only time. A file that is damaged (a checksum,
// a count or an index that does not hold) is refused with the reason, never built from.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneBlueprint.h"

namespace platform {

class CompiledScenes {
public:
    enum class Result {
        kLoaded,
        kMissing,  // no file
        kStale,    // written from other scene files or by another build, or an asset it names
                   // no longer loads
        kAbsent,   // the file has no such scene (it did not pass the check when written)
        kCorrupt,  // the file is damaged: `reason` says where
    };
    struct Outcome {
        Result result = Result::kMissing;
        std::string reason;
    };

    // scenes.compiled beside the executable.
    static std::filesystem::path DefaultFile();

    // Checks every scene file of the package (scenes/*.json) and writes those that pass to
    // `file`. A scene that does not pass is left out with its errors appended to `skipped`
    // (its loads take the JSON path and report them). False with `error` set when the file
    // cannot be written.
    static bool Write(const std::filesystem::path& packageRoot, const std::filesystem::path& file,
                      std::vector<std::string>& skipped, std::string& error);

    explicit CompiledScenes(std::filesystem::path file) : file_(std::move(file)) {}

    // Scene `name` of the package from the file when the file matches the package and this
    // executable; otherwise null, with `outcome` saying why. Templates it uses join the
    // AssetDatabase as if loaded from their files (one already loaded is used as it is).
    // The scene's assets are loaded side by side first. Reads the file on every call, and
    // looks at every scene file's size and time; only a file changed since it was last hashed
    // (in this process or when the file was written) is read.
    std::shared_ptr<const SceneBlueprint> Scene(const std::filesystem::path& packageRoot,
                                                std::string_view name, Outcome& outcome) const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

// The digest of the scene data of a package: every .json file below scenes/, by path and
// contents.
uint64_t SceneSourcesDigest(const std::filesystem::path& packageRoot);

}  // namespace platform
