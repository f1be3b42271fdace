// Scene data from a hostile file: the validator must refuse it with errors in its format, or
// pass it, and then the scene must build and run a few frames without fault.
//
// Each run writes the input as scenes/Fuzz.json of one package folder made at start-up. The
// package has an empty assets/ and one valid template, so template references can resolve.
#include <stdlib.h>

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLibrary.h"

namespace fs = std::filesystem;

namespace {

fs::path gRoot;
fs::path gScene;
std::unique_ptr<platform::SceneLibrary> gLibrary;

// The one template of the package: a root with a child, the engine's two components on it.
constexpr std::string_view kTemplate = R"({
  "template": "Marker",
  "object": { "name": "Marker", "components": [ { "type": "AudioSource", "loop": true } ],
              "children": [ { "id": "tip", "name": "Tip", "position": [0, 1, 0],
                              "components": [ { "type": "PreferenceSeed",
                                                "Ints": [ {"Key": "Markers", "Value": 1} ] } ] } ] }
})";

// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
// The summary goes where the sanitizers report, which stays open under -close_fd_mask.
void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_scene: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    Check(bool(out), "a package file can be written");
}

void RemovePackage() {
    gLibrary.reset();
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "tillbrook-fuzz-scene-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a temp folder can be made");
    gRoot = pattern;
    fs::create_directories(gRoot / "assets");
    fs::create_directories(gRoot / "scenes" / "templates");
    WriteFile(gRoot / "scenes" / "templates" / "Marker.json", kTemplate);
    WriteFile(gRoot / "scenes" / "build_order.json", R"({"scenes": ["Fuzz"]})");
    gScene = gRoot / "scenes" / "Fuzz.json";
    WriteFile(gScene, "{}");
    // Anything that asks the process for its package gets this one too.
    platform::SetPackageRoot(gRoot);
    gLibrary = std::make_unique<platform::SceneLibrary>(gRoot);
    std::atexit(RemovePackage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFile(gScene, std::string_view(reinterpret_cast<const char*>(data), size));
    // A fresh memory store, so that each run starts from the same save state.
    platform::InstallPreferences(nullptr);

    std::vector<std::string> errors;
    const bool valid = gLibrary->Validate("Fuzz", errors);
    Check(valid == errors.empty(), "Validate is true exactly when there is no error");
    for (const std::string& line : errors)
        Check(line.rfind("scenes/", 0) == 0, "an error starts with its file in the package");
    if (!valid) return 0;

    platform::World world;
    world.SetSceneSource(gLibrary.get());
    Check(world.LoadSceneNow("Fuzz"), "a scene that validates loads");
    Check(world.ActiveSceneBuildIndex() == 0, "the scene has its build index");
    for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60.0);
    world.Step(0.5);  // a long frame: several fixed steps, clamped to the maximum delta
    // A reload through the end of the frame: the scene is torn down around what survives it.
    world.LoadScene(0);
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    Check(world.ActiveSceneName() == "Fuzz", "the reload kept the scene");
    return 0;
}
