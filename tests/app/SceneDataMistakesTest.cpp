// The data mistakes the validator refuses in the game's own classes: each row is a small
// package with one mistake, and the one line that names its file, object path and field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/SceneLibrary.h"
#include "tests/app/AppRunner.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A scene "S" holding `objects`, beside the package's tag list.
Files Scene(const std::string& objects, Files more = {}) {
    // `objects` is pasted between the array's brackets, so it must be one or more JSON objects
    // joined by commas, with none trailing. The tag list is not added here: the first test appends
    // it to each row's files, and the second passes it in `more`.
    more.emplace_back("scenes/S.json", R"({"scene": "S", "objects": [)" + objects + "]}");
    return more;
}

// Builds a JSON array of Level1 to Level12. Names count from 1 but LevelOrder holds indexes from
// 0, so 11 means Level12 and 12 is the first value out of range.
std::string TwelveLevels() {
    std::string levels;
    for (int i = 0; i < 12; ++i)
        levels += std::string(i ? ", " : "") + "{\"Name\": \"Level" + std::to_string(i + 1) + "\"}";
    return "[" + levels + "]";
}

// Two objects ready to be pasted into a scene's list. MainPlayer refers to the farmer by "id", not
// by "name", and the farmer comes after the object that refers to it. Only the passing test uses
// this pair; the rows about a missing or null player write their own GameManager.
const char* const kGameManager =
    R"({"id": "gm", "name": "GM", "components": [{"type": "GameManager", "MainPlayer": {"ref": "farmer"}}]},
       {"id": "farmer", "name": "Farmer"})";

// The ids b1 and b2 are what FarmingBatches.Batches refers to, and the tag "Batch" must be in the
// package's tag list, or these objects would add errors of their own to the row that uses them.
const char* const kBatches = R"({"id": "b1", "name": "Batch1", "tag": "Batch"},
                                {"id": "b2", "name": "Batch2", "tag": "Batch"})";

}  // namespace

TEST(SceneDataMistakes, EachIsOneLineNamingFileObjectAndField) {
    struct Case {
        const char* name;
        Files files;
        std::string error;  // the whole line, or its start when it ends in '*'
    };
    // Lines about the scene start with its path inside the package, then the object's name and the
    // field. Where the JSON itself is at fault, as with a duplicate key, a "-" stands in place of
    // the object.
    const std::string s = "scenes/S.json: ";
    // Positions in the expected lines count from 0: in LevelOrder [0, 1, 2, 1] the repeat is at
    // [3] and the first use at [1]. Each row must hold exactly one mistake, as a second would add
    // a line and fail the count below. A missing MainPlayer and a null one are separate rows
    // because their messages differ.
    const std::vector<Case> cases = {
        {"level order entry past the level list",
         Scene(R"({"name": "Levels", "components": [{"type": "LevelHandler", "Levels": )" +
               TwelveLevels() + R"(, "LevelOrder": [0, 1, 12]}]})"),
         s + "Levels: LevelHandler.LevelOrder[2]: 12 is not an index into Levels (12 entries: "
             "0..11)"},
        {"level order entry repeated",
         Scene(R"({"name": "Levels", "components": [{"type": "LevelHandler", "Levels": )" +
               TwelveLevels() + R"(, "LevelOrder": [0, 1, 2, 1]}]})"),
         s + "Levels: LevelHandler.LevelOrder[3]: 1 is listed twice (first at [1])"},
        {"batch listed twice",
         Scene(std::string(kBatches) +
               R"(, {"name": "Field", "components": [{"type": "FarmingBatches",
                   "Batches": [{"ref": "b1"}, {"ref": "b2"}, {"ref": "b1"}]}]})"),
         s + "Field: FarmingBatches.Batches[2]: {\"ref\":\"b1\"} is listed twice (first at [0])"},
        {"misspelt object tag", Scene(R"({"name": "Batch1", "tag": "Bacth"})"),
         s + "Batch1: tag: unknown tag \"Bacth\" (scenes/project/tags_and_layers.json lists "
             "Untagged, MainCamera, Player, Vehicle, Batch, Arrow)"},
        {"misspelt trigger tag", Scene(R"({"name": "Gate", "components": [{"type": "TriggerHandler",
                   "CompareTags": ["Vehicle", "Plyer"]}]})"),
         s + "Gate: TriggerHandler.CompareTags[1]: unknown tag \"Plyer\"*"},
        {"unknown layer", Scene(R"({"name": "Rock", "layer": 7})"),
         s + "Rock: layer: unknown layer 7 (scenes/project/tags_and_layers.json lists 0 "
             "(Default), 16 (HayPack))"},
        {"negative event time", Scene(R"({"name": "Gate", "components": [{"type": "TriggerHandler",
                   "TriggerEnterEvents": [{"Time": 1}, {"Name": "late", "Time": -5}]}]})"),
         s + "Gate: TriggerHandler.TriggerEnterEvents[1].Time: value -5 is out of range: must "
             "be at least 0"},
        {"percentage past 100", Scene(R"({"name": "Field", "components": [{"type": "FarmingBatches",
                   "SemiCompletePercentage": 500}]})"),
         s + "Field: FarmingBatches.SemiCompletePercentage: value 500 is out of range: must be "
             "within 0..100"},
        {"negative font size",
         Scene(R"({"name": "Label", "components": [{"type": "Text", "fontSize": -12}]})"),
         s + "Label: Text.fontSize: value -12 is out of range: must be above 0"},
        {"duplicate key in a scene",
         Scene(R"({"name": "Gate", "components": [{"type": "TriggerHandler",
                   "TriggerEnterEvents": [{"Time": 1}, {"Time": 2, "Name": "x", "Time": 3}]}]})"),
         s + "-: json: duplicate key \"Time\" in objects[0].components[0].TriggerEnterEvents[1]"},
        {"duplicate key in a template",
         Scene(R"({"template": "crate"})",
               {{"scenes/templates/crate.json",
                 R"({"template": "crate", "object": {"name": "Crate", "name": "Box"}})"}}),
         "scenes/templates/crate.json: -: json: duplicate key \"name\" in object"},
        {"duplicate key in a material",
         Scene(R"({"name": "Cube", "components": [{"type": "MeshRenderer",
                   "material": {"asset": "materials/Red.json"}}]})",
               {{"assets/materials/Red.json", R"({"color": [1, 0, 0], "color": [0, 1, 0]})"}}),
         "assets/materials/Red.json: -: json: duplicate key \"color\" at the top"},
        {"material colour out of range, used three times",
         Scene(
             R"({"name": "A", "components": [{"type": "MeshRenderer", "material": {"asset": "materials/Hot.json"}}]},
                  {"name": "B", "components": [{"type": "MeshRenderer", "material": {"asset": "materials/Hot.json"}}]},
                  {"name": "C", "children": [{"name": "D", "components": [
                      {"type": "MeshRenderer", "material": {"asset": "materials/Hot.json"}}]}]})",
             {{"assets/materials/Hot.json", R"({"color": [5, 0, 0]})"}}),
         "assets/materials/Hot.json: -: color: colour channels are 0..1, got [5,0,0]"},
        {"scene colour out of range",
         Scene(R"({"name": "Label", "components": [{"type": "Text", "color": [5, 0, 0]}]})"),
         s + "Label: Text.color: colour channels are 0..1, got [5,0,0]"},
        {"game manager without its player",
         Scene(R"({"name": "GM", "components": [{"type": "GameManager"}]})"),
         s + "GM: GameManager.MainPlayer: required field missing"},
        {"game manager with a null player",
         Scene(R"({"name": "GM", "components": [{"type": "GameManager", "MainPlayer": null}]})"),
         s + "GM: GameManager.MainPlayer: required reference is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = apptest::FreshFolder("tillbrook-mistakes");
        // The row is const, so the files that all rows share are added to a copy.
        Files files = c.files;
        files.emplace_back("assets/.keep", "");
        // The unknown tag and layer rows quote this list in their expected lines, so a change here
        // must be made there too. The message for "Bacth" names Untagged and MainCamera ahead of
        // these four tags, although the file does not hold them. Layer 7 is refused because only 0
        // and 16 are listed.
        files.emplace_back("scenes/project/tags_and_layers.json",
                           R"({"tags": ["Player", "Vehicle", "Batch", "Arrow"],
                               "layers": {"Default": 0, "HayPack": 16}})");
        // Files go down in list order, each with its parent folders, so the empty assets/.keep is
        // enough to make the assets folder exist for rows that have no material.
        for (const auto& [file, text] : files) {
            std::filesystem::create_directories((dir / file).parent_path());
            std::ofstream(dir / file, std::ios::binary) << text;
        }
        std::vector<std::string> errors;
        // The validator is called directly, not through the app, and only once the package is
        // complete on disk. "S" is the scene that Scene() wrote as scenes/S.json.
        EXPECT_FALSE(platform::SceneLibrary(dir).Validate("S", errors));
        // An ASSERT, because the lines below read errors[0]; when it fails the test ends there,
        // and the later rows do not run. The count also matters for the Hot.json row: objects A, B
        // and D all use that material, yet its bad colour must be reported once.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        // The '*' is cut off and the rest must stand at the very start of the line: rfind from
        // position 0 can match nowhere else, so it returns 0 or npos. back() needs a non-empty
        // string, so every row must give an error text.
        if (c.error.back() == '*')
            EXPECT_EQ(errors[0].rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << errors[0];
        else
            EXPECT_EQ(errors[0], c.error);
        std::filesystem::remove_all(dir);
    }
}

TEST(SceneDataMistakes, TheSameDataWithoutTheMistakesPasses) {
    // The rows' own scaffolding is sound: the mistakes, not the fixtures, make them fail.
    const auto dir = apptest::FreshFolder("tillbrook-mistakes-clean");
    // Many values sit on the edge of what is allowed: LevelOrder uses each index from 0 to 11
    // once, starting with the last, the percentage is 100, the first event time is 0, and the
    // label's colour channels include both 0 and 1. A check that wrongly excluded its own limit
    // would fail here. The tag list is shorter than in the rows above but still names the tags
    // used, Player and Batch, and layer 16 for Field.
    const Files files =
        Scene(std::string(kGameManager) + ", " + kBatches +
                  R"(, {"name": "Levels", "components": [{"type": "LevelHandler", "Levels": )" +
                  TwelveLevels() + R"(, "LevelOrder": [11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]}]},
           {"name": "Field", "layer": 16, "components": [{"type": "FarmingBatches",
              "Batches": [{"ref": "b1"}, {"ref": "b2"}], "SemiCompletePercentage": 100}]},
           {"name": "Gate", "components": [{"type": "TriggerHandler", "CompareTags": ["Player"],
              "TriggerEnterEvents": [{"Time": 0}, {"Time": 2.5}]}]},
           {"name": "Label", "components": [{"type": "Text", "fontSize": 1, "color": [1, 0, 0.5, 0]}]},
           {"name": "Cube", "components": [{"type": "MeshRenderer", "material": {"asset": "materials/Red.json"}}]})",
              {{"assets/materials/Red.json", R"({"color": "#FF0000"})"},
               {"assets/.keep", ""},
               {"scenes/project/tags_and_layers.json",
                R"({"tags": ["Player", "Batch"], "layers": {"HayPack": 16}})"}});
    for (const auto& [file, text] : files) {
        std::filesystem::create_directories((dir / file).parent_path());
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    std::vector<std::string> errors;
    // On failure the collected lines are printed, which shows which part of the data was refused.
    EXPECT_TRUE(platform::SceneLibrary(dir).Validate("S", errors))
        << ::testing::PrintToString(errors);
    std::filesystem::remove_all(dir);
}
