/*
 * Carries out the scene commands on top of the platform's scene code and the formatter, turning
 * their errors into lines of text and a status of 0 or 1. Dumping and formatting share one way of
 * finding the package folder and report to the stream they are given, while compiling takes the
 * package root directly and reports on standard error. Formatting goes on past a file that fails
 * and remembers the failure in its status.
 */
#include "app/SceneCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "app/SceneFormatter.h"

#include "platform/core/Paths.h"
#include "platform/scene/CompiledScenes.h"
#include "platform/scene/SceneDump.h"

namespace app {

namespace {
std::filesystem::path PackageFolder(const std::string& folder) {
    std::filesystem::path root =
        folder.empty() ? platform::PackageRoot() : std::filesystem::path(folder);
    // A folder named scenes with no scenes folder of its own is taken as the inside of a package:
    // pkg/scenes becomes pkg, while pkg stays as given.
    if (!std::filesystem::is_directory(root / "scenes") && root.filename() == "scenes")
        root = root.parent_path();
    return root;
}
}  // namespace

int DumpScene(const std::string& name, const std::string& folder, std::ostream& out) {
    std::vector<std::string> errors;
    const std::string dump = platform::DumpSceneData(PackageFolder(folder), name, errors);
    if (!errors.empty() || dump.empty()) {
        for (const std::string& e : errors) out << e << '\n';
        out << "scene \"" << name << "\" did not load\n";
        return 1;
    }
    out << dump;
    return 0;
}

int FormatSceneFiles(const FormatOptions& options, std::ostream& out) {
    std::vector<std::filesystem::path> files(options.files.begin(), options.files.end());
    if (files.empty()) {
        const std::filesystem::path scenes = PackageFolder({}) / "scenes";
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(scenes, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(it->path());
        // Directory iteration has no specified order; sorting keeps the report the same from run
        // to run.
        std::sort(files.begin(), files.end());
    }
    int status = 0;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        // Inserting an empty buffer sets the stream's fail bit, so an empty file is reported here
        // too.
        if (!in || !(text << in.rdbuf())) {
            out << file.string() << ": cannot be read\n";
            status = 1;
            continue;
        }
        std::string error;
        const std::string old = text.str();
        const auto formatted = FormatSceneText(old, options.stripDefaults, error);
        if (!formatted) {
            out << file.string() << ": " << error << '\n';
            status = 1;
            continue;
        }
        // The comparison is byte for byte, which is why the file is read in binary. A file that
        // already matches is not written.
        if (*formatted == old) continue;
        if (options.check) {
            out << file.string() << ": not in canonical form (tillbrook fmt rewrites it)\n";
            status = 1;
            continue;
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << *formatted;
        out << "formatted " << file.string() << '\n';
    }
    return status;
}

int CompileScenes(const std::string& file) {
    std::vector<std::string> skipped;
    std::string error;
    if (!platform::CompiledScenes::Write(platform::PackageRoot(), file, skipped, error)) {
        std::fprintf(stderr, "tillbrook: compile-scenes: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : skipped)
        std::fprintf(stderr, "tillbrook: compile-scenes: left out: %s\n", line.c_str());
    return 0;
}

}  // namespace app
