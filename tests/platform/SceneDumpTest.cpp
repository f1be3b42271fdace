// The packaged scenes build exactly what the golden dumps in tests/data/scene-dumps/ hold:
// every object, component and field. The dumps were written from the scene data before it
// was rewritten in its compact form, so a change of format that changes what gets built
// fails here. After a deliberate change of a scene, write its dump anew with
//     build/bin/tillbrook dump-scene NAME > tests/data/scene-dumps/NAME.txt

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/SceneDump.h"

using namespace platform;

namespace {

const std::filesystem::path kDumps = std::filesystem::path(TILLBROOK_TEST_DATA) / "scene-dumps";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line where the two differ, with the object and component it belongs to.
std::string FirstDifference(const std::vector<std::string>& want,
                            const std::vector<std::string>& got) {
    std::string object = "-", component = "-";
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<end>";
        const std::string g = i < got.size() ? got[i] : "<end>";
        if (w != g) {
            // Appended, not "literal" + string: GCC 12 at -O3 misreads that (-Wrestrict).
            std::string where = "line ";
            where += std::to_string(i + 1);
            return where + ", in " + object + ", " + component + ":\n  golden: " + w +
                   "\n  built:  " + g;
        }
        if (w.starts_with("object ")) {
            object = w;
            component.assign(1, '-');  // not = "-": GCC 12 at -O3 misreads that (-Wrestrict)
        } else if (w.starts_with("  component ")) {
            component = w.substr(2);
        }
    }
    return {};
}

}  // namespace

TEST(SceneDump, EveryPackagedSceneHasAGoldenDump) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(TILLBROOK_SOURCE_DIR) / "scenes")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json" || stem == "build_order") continue;
        EXPECT_TRUE(std::filesystem::exists(kDumps / (stem + ".txt"))) << stem;
    }
}

TEST(SceneDump, PackagedScenesBuildWhatTheGoldenDumpsHold) {
    std::vector<std::filesystem::path> dumps;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kDumps))
        if (entry.path().extension() == ".txt") dumps.push_back(entry.path());
    std::sort(dumps.begin(), dumps.end());
    ASSERT_FALSE(dumps.empty());
    for (const auto& file : dumps) {
        // "templates/DailyReward.txt" is the template, "MainMenu.txt" the scene.
        const std::string name =
            std::filesystem::relative(file, kDumps).replace_extension().generic_string();
        SCOPED_TRACE(name);
        std::ifstream in(file, std::ios::binary);
        std::stringstream golden;
        golden << in.rdbuf();
        std::vector<std::string> errors;
        const std::string built = DumpSceneData(TILLBROOK_SOURCE_DIR, name, errors);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        const std::string difference = FirstDifference(Lines(golden.str()), Lines(built));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}
