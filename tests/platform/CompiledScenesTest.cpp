// The compiled scenes: every packaged scene read from the compiled file builds the same
// objects as from its JSON, and a file that is missing, stale or damaged leaves the load on
// the JSON path (a damaged one reported), never building from what it holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/CompiledScenes.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneLibrary.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Result = CompiledScenes::Result;

// A copy of the package's scene files under its own root (its assets linked), so templates
// the AssetDatabase caches for one root are not those of another.
fs::path CopyPackage(const std::string& name) {
    const fs::path source = TILLBROOK_SOURCE_DIR;
    const fs::path root = fs::temp_directory_path() /
                          ("tillbrook-compiled-" + name + "-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since making the assets
    // link fails where one already stands. Removal takes a symlink itself and not what it points
    // to, so the source assets stay.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(source / "scenes", root / "scenes", fs::copy_options::recursive);
    fs::create_directory_symlink(source / "assets", root / "assets");
    return root;
}

// Builds `scene` through a library over `root` (from `compiled` when given) and dumps it.
std::string Built(const fs::path& root, const std::string& scene, const fs::path& compiled,
                  CompiledScenes::Outcome* outcome = nullptr) {
    // A new library for each call, so no outcome carries over from an earlier build. An empty
    // `compiled` path leaves UseCompiled uncalled, which is how the callers get the JSON result to
    // compare with.
    SceneLibrary library(root);
    if (!compiled.empty()) library.UseCompiled(compiled);
    World world;
    World::BuildScope scope(world);
    scope.Discard();
    std::vector<std::string> errors;
    // The message, and with it errors.front(), is evaluated just when the build fails, so a
    // failing build has to leave at least one error. EXPECT is used because ASSERT cannot return
    // from a function that gives back a string.
    EXPECT_TRUE(library.Build(world, scene, errors)) << scene << ": " << errors.front();
    if (outcome) *outcome = library.LastCompiledOutcome();
    std::vector<SceneObject*> roots;
    for (const auto& r : world.Roots()) roots.push_back(r.get());
    return DumpObjects(roots);
}

// A file that cannot be opened reads as an empty vector, so callers check the size before they
// index into the bytes.
std::vector<unsigned char> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes can be read back as soon as this returns.
void WriteBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The two package copies and the compiled file are made once and shared by the tests of the suite.
// A test that needs to change scene or asset files makes its own copy with CopyPackage, because an
// edit here would make the file stale for the tests after it.
class CompiledScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        jsonRoot_ = new fs::path(CopyPackage("json"));
        compiledRoot_ = new fs::path(CopyPackage("compiled"));
        file_ = new fs::path(*compiledRoot_ / "scenes.compiled");
        std::vector<std::string> skipped;
        std::string error;
        // The file is written from the JSON copy but later read against the other copy. Loading
        // there shows that a match depends on what the files hold and not on the root they were
        // compiled from.
        ASSERT_TRUE(CompiledScenes::Write(*jsonRoot_, *file_, skipped, error)) << error;
        // A skipped scene would be missing from the file, and the comparisons below would then
        // fail for a less obvious reason.
        ASSERT_TRUE(skipped.empty()) << skipped.front();
    }
    static void TearDownTestSuite() {
        fs::remove_all(*jsonRoot_);
        fs::remove_all(*compiledRoot_);
        delete jsonRoot_;
        delete compiledRoot_;
        delete file_;
    }
    // Pointers, so that the paths are made in SetUpTestSuite and freed in TearDownTestSuite and
    // not during static initialization.
    static fs::path* jsonRoot_;
    static fs::path* compiledRoot_;
    static fs::path* file_;
};
fs::path* CompiledScenesTest::jsonRoot_ = nullptr;
fs::path* CompiledScenesTest::compiledRoot_ = nullptr;
fs::path* CompiledScenesTest::file_ = nullptr;

TEST_F(CompiledScenesTest, EveryPackagedSceneBuildsAsFromItsJson) {
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(*jsonRoot_ / "scenes")) {
        const std::string name = entry.path().stem().string();
        // build_order.json lies among the scenes but is not built as one.
        if (entry.path().extension() != ".json" || name == "build_order") continue;
        ++scenes;
        CompiledScenes::Outcome outcome;
        const std::string compiled = Built(*compiledRoot_, name, *file_, &outcome);
        // Checked before the dumps are compared: a fallback to JSON would give equal dumps too,
        // and the test would then say nothing about the compiled file.
        EXPECT_EQ(outcome.result, Result::kLoaded) << name << ": " << outcome.reason;
        EXPECT_EQ(compiled, Built(*jsonRoot_, name, {})) << name;
    }
    // Without a lower bound, an empty or wrongly copied folder would pass with nothing compared.
    EXPECT_GT(scenes, 5);
}

// Each way the file can fail to match: the load still builds the scene, from its JSON.
TEST_F(CompiledScenesTest, AFileThatDoesNotMatchFallsBackToTheJson) {
    const std::vector<unsigned char> good = ReadBytes(*file_);
    // The cases below touch fixed offsets up to 100, so the file has to be longer than that for
    // each to fall where its name says.
    ASSERT_GT(good.size(), 200u);
    const fs::path bad = *compiledRoot_ / "bad.compiled";
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;  // empty: no file
        Result expected;
    };
    // Flips the bits of x in one byte of a copy. XOR with a value other than zero changes the byte
    // whatever it held, so no case can turn out to be the good file by chance.
    auto with = [&](size_t at, unsigned char x) {
        auto b = good;
        b[at] ^= x;
        return b;
    };
    auto cut = [&](size_t size) {
        return std::vector<unsigned char>(good.begin(), good.begin() + size);
    };
    // The expected result separates a file that belongs to another build, which is stale, from one
    // whose content is broken, which is corrupt. The byte at 8 gives the first, while those at 0
    // and 48 and near the end give the second.
    const std::vector<Case> cases = {
        {"missing", {}, Result::kMissing},
        {"another format", with(0, 0x20), Result::kCorrupt},
        {"another build", with(8, 1), Result::kStale},
        {"index damaged", with(48, 1), Result::kCorrupt},
        {"blueprint damaged", with(good.size() - 3, 0x10), Result::kCorrupt},
        {"cut inside the header", cut(20), Result::kCorrupt},
        {"cut inside the index", cut(100), Result::kCorrupt},
        {"cut inside the blueprints", cut(good.size() - 1), Result::kCorrupt},
    };
    // Blueprints sit in the file in name order: the last scene's ends the file.
    std::string last;
    // The directory is walked in no fixed order, so the greatest name is kept. The damage three
    // bytes before the end lies in that scene's blueprint, and loading an earlier scene need not
    // notice it.
    for (const auto& entry : fs::directory_iterator(*jsonRoot_ / "scenes"))
        if (entry.path().extension() == ".json" && entry.path().stem() != "build_order")
            last = std::max(last, entry.path().stem().string());
    const std::string want = Built(*jsonRoot_, last, {});
    for (const Case& c : cases) {
        // Takes away the previous case's file, so that a case without bytes finds none. Removing a
        // file that is not there is no error.
        fs::remove(bad);
        if (!c.bytes.empty()) WriteBytes(bad, c.bytes);
        // Each capture has to be ended by one GetCapturedStderr before the next begins, so the
        // pair encloses just the build.
        testing::internal::CaptureStderr();
        CompiledScenes::Outcome outcome;
        const std::string got = Built(*compiledRoot_, last, bad, &outcome);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(outcome.result, c.expected) << c.what << ": " << outcome.reason;
        EXPECT_EQ(got, want) << c.what;
        // Only damage is worth a line in the log; the others cost only time.
        EXPECT_EQ(log.find("damaged") != std::string::npos, c.expected == Result::kCorrupt)
            << c.what << ": " << log;
    }
}

TEST_F(CompiledScenesTest, AnEditedSceneFileMakesTheFileStale) {
    const fs::path root = CopyPackage("edited");
    const fs::path splash = root / "scenes" / "Splash.json";
    std::string text;
    {
        std::ifstream in(splash);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The extra newline changes the file's bytes but not its JSON meaning. The compiled file must
    // count as stale, while the objects still equal those of the unedited scene. The reader above
    // is closed by its block before the file is truncated here.
    std::ofstream(splash, std::ios::trunc) << text << "\n";
    CompiledScenes::Outcome outcome;
    const std::string got = Built(root, "Splash", *file_, &outcome);
    EXPECT_EQ(outcome.result, Result::kStale) << outcome.reason;
    EXPECT_EQ(got, Built(*jsonRoot_, "Splash", {}));
    fs::remove_all(root);
}

// An asset file gone since the file was written is the package's problem, not the file's: the
// load takes the JSON path, which names the missing file.
TEST_F(CompiledScenesTest, AnAssetGoneSinceMakesTheFileStale) {
    const fs::path source = fs::path(TILLBROOK_SOURCE_DIR) / "assets";
    const fs::path root = CopyPackage("asset-gone");
    // Removes just the link made by CopyPackage. A real folder takes its place, with links to the
    // single entries, so that one sound can be left out while the source assets stay untouched.
    fs::remove(root / "assets");
    fs::create_directories(root / "assets" / "audio");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "audio")
            fs::create_directory_symlink(entry.path(), root / "assets" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "audio"))
        if (entry.path().filename() != "button_click.wav")
            fs::create_symlink(entry.path(), root / "assets" / "audio" / entry.path().filename());

    CompiledScenes::Outcome outcome;
    // Asks the compiled file directly first, because the outcome and its reason show which asset
    // was missed before the library turns to the JSON.
    EXPECT_EQ(CompiledScenes(*file_).Scene(root, "Consent", outcome), nullptr);
    EXPECT_EQ(outcome.result, Result::kStale) << outcome.reason;
    EXPECT_NE(outcome.reason.find("button_click"), std::string::npos) << outcome.reason;

    SceneLibrary library(root);
    library.UseCompiled(*file_);
    World world;
    World::BuildScope scope(world);
    scope.Discard();
    std::vector<std::string> errors;
    testing::internal::CaptureStderr();
    // The JSON path needs the same sound, so the build as a whole fails. What matters is that its
    // error names the sound and that the log does not blame the compiled file.
    EXPECT_FALSE(library.Build(world, "Consent", errors));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("button_click"), std::string::npos) << errors.front();
    fs::remove_all(root);
}

TEST_F(CompiledScenesTest, ASceneThatFailsItsCheckIsLeftOut) {
    const fs::path root = CopyPackage("broken");
    // A component type that is not registered makes the scene fail its check, though its JSON is
    // well formed.
    std::ofstream(root / "scenes" / "Broken.json")
        << R"({"scene": "Broken", "objects": [{"components": [{"type": "NoSuchClass"}]}]})";
    const fs::path file = root / "scenes.compiled";
    std::vector<std::string> skipped;
    std::string error;
    // One bad scene does not fail the write: it is listed in `skipped` and the rest is still
    // compiled.
    ASSERT_TRUE(CompiledScenes::Write(root, file, skipped, error)) << error;
    ASSERT_FALSE(skipped.empty());
    EXPECT_NE(skipped.front().find("Broken.json"), std::string::npos) << skipped.front();
    CompiledScenes::Outcome outcome;
    EXPECT_EQ(CompiledScenes(file).Scene(root, "Broken", outcome), nullptr);
    // Absent differs from stale: the file fits the package but holds no such scene. Splash loading
    // from the same file shows that the others are unaffected.
    EXPECT_EQ(outcome.result, Result::kAbsent);
    EXPECT_NE(CompiledScenes(file).Scene(root, "Splash", outcome), nullptr) << outcome.reason;
    fs::remove_all(root);
}

}  // namespace
}  // namespace platform
