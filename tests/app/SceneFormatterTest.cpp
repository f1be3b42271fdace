// The scene file formatter: one layout whatever the input's, comments kept, defaults left out
// only where leaving them out builds the same, and the packaged scene files in that layout.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/SceneCommands.h"
#include "app/SceneFormatter.h"
#include "tests/platform/fixtures/LoaderFixtures.h"

namespace {

// A refused text records a failure with the formatter's message and comes back as an empty string,
// so the caller's own comparison fails too and the test still goes on to its remaining cases.
std::string Format(const std::string& text, bool strip = false) {
    std::string error;
    auto out = app::FormatSceneText(text, strip, error);
    EXPECT_TRUE(out.has_value()) << error;
    return out.value_or("");
}

// Two of these in one object put 120 characters of text in it before any keys or quotes, which is
// what forces the broken layout in the "too long" case.
std::string Long(char c) {
    return std::string(60, c);
}

}  // namespace

TEST(SceneFormatter, LaysOutEveryInputTheSameWay) {
    struct Case {
        const char* name;
        std::string input, output;
    };
    // In the broken layout a scalar joins the current line while there is room: "b" cannot follow
    // the 60 letters of "a", but "c": 3 fits behind "b". The list "d" starts a new line although
    // it is short, because it holds an object. Numbers and escapes must come through character for
    // character, so 1.50 does not become 1.5.
    const std::vector<Case> cases = {
        {"fits on one line", "{ \"a\" :1,\"b\":[ 1,2 ],\n\n \"c\": {}}",
         "{\"a\": 1, \"b\": [1, 2], \"c\": {}}\n"},
        {"numbers and text as written", R"({"x": 1.50, "y": -0e0, "s": "a\"b\u00e9"})",
         "{\"x\": 1.50, \"y\": -0e0, \"s\": \"a\\\"b\\u00e9\"}\n"},
        {"too long: scalars share lines, deeper values start their own",
         "{\"a\": \"" + Long('a') + "\", \"b\": \"" + Long('b') +
             "\", \"c\": 3, \"d\": [{\"e\": [1]}]}",
         "{\n  \"a\": \"" + Long('a') + "\",\n  \"b\": \"" + Long('b') +
             "\", \"c\": 3,\n  \"d\": [{\"e\": [1]}]\n}\n"},
        {"comments stay before what they describe, each on its own line",
         "// head\n{\"a\": 1, // after a\n \"b\": 2 /* block */\n // last\n}\n// tail",
         "// head\n{\n  \"a\": 1,\n  // after a\n  \"b\": 2\n  /* block */\n  // last\n}\n"
         "// tail\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = Format(c.input);
        EXPECT_EQ(once, c.output);
        EXPECT_EQ(Format(once), once);  // canonical text stays as it is
    }
}

TEST(SceneFormatter, RefusesWhatIsNotJson) {
    // Lines and columns count from 1, and a line break starts the columns again. In the first text
    // the second line is a space, "b" in columns 2 to 4, a space, then the 2 in column 6 where the
    // colon was due. An input that ends early is reported one past its last character, as with the
    // five characters of "[1, 2", while an open comment is reported where it begins.
    for (const auto& [text, error] :
         {std::pair{"{\"a\": 1,\n \"b\" 2}", "line 2, column 6: expected ':'"},
          std::pair{"{\"a\": tru}", "line 1, column 7: expected a value"},
          std::pair{"[1, 2", "line 1, column 6: expected ',' or ']'"},
          std::pair{"{} {}", "line 1, column 4: text after the value"},
          std::pair{"/* open", "line 1, column 1: unterminated comment"}}) {
        SCOPED_TRACE(text);
        std::string got;
        EXPECT_FALSE(app::FormatSceneText(text, false, got));
        EXPECT_EQ(got, error);
    }
}

TEST(SceneFormatter, StripsOnlyWhatRestatesADefault) {
    fixture::RegisterNoteLoader();
    // Each object probes a different rule. In the first, the name goes because it repeats the id,
    // and Count 7 goes while the child's Count 8 stays. In a list, entries keep their places and
    // only their fields are thinned: the first wave loses Count 1 and its empty DoWork but keeps
    // Time 0. The template copy keeps active, position and its overrides, since a value left out
    // there would come from the template. Needy keeps its null and its zero.
    const std::string in = R"({"scene": "S", "objects": [
      {"id": "a", "name": "a", "tag": "Untagged", "layer": 0, "active": true,
       "position": [0, 0, 0], "rotation": [0.0, 0, 0], "scale": [1, 1, 1],
       "components": [{"type": "Holder", "enabled": true, "Count": 7, "Label": "default",
                       "Speed": 0.0, "Tint": "#FFFFFF", "Target": null, "Waves": [],
                       "Mood": "Calm", "Flag": true, "Numbers": [9, 9, 9, 9],
                       "OnFire": []}],
       "children": [{"name": "Object", "layer": 3, "components": [
         {"type": "Holder", "Waves": [{"Time": 0, "Count": 1, "DoWork": []}, {"Count": 2}],
          "Count": 8}]}]},
      {"template": "t", "name": "Kept", "active": true, "position": [0, 0, 0],
       "overrides": {".": {"Holder": {"Count": 7}}}},
      {"name": "Needs", "components": [{"type": "Needy", "Anchor": null, "Level": 0}]}]})";
    // Breaking goes only as deep as it must: the child's components list, nested as it is, stays
    // on one line because it fits at its indent, while the objects around it are opened up.
    const std::string want = R"({
  "scene": "S",
  "objects": [
    {
      "id": "a",
      "components": [{"type": "Holder", "Flag": true, "Numbers": [9, 9, 9, 9]}],
      "children": [
        {
          "layer": 3,
          "components": [{"type": "Holder", "Waves": [{"Time": 0}, {"Count": 2}], "Count": 8}]
        }
      ]
    },
    {
      "template": "t", "name": "Kept", "active": true, "position": [0, 0, 0],
      "overrides": {".": {"Holder": {"Count": 7}}}
    },
    {"name": "Needs", "components": [{"type": "Needy", "Anchor": null, "Level": 0}]}
  ]
}
)";
    EXPECT_EQ(Format(in, true), want);
}

TEST(SceneFormatter, PackagedSceneFilesAreInCanonicalForm) {
    app::FormatOptions options;
    options.check = true;
    // The walk covers every folder below scenes in the source tree, so a newly added scene file is
    // checked without being listed here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(TILLBROOK_SOURCE_DIR) / "scenes"))
        if (entry.path().extension() == ".json") options.files.push_back(entry.path().string());
    // With no files the check would have nothing to object to, and a wrong folder would look like
    // a pass.
    ASSERT_FALSE(options.files.empty());
    std::ostringstream out;
    EXPECT_EQ(app::FormatSceneFiles(options, out), 0) << out.str();
}

TEST(SceneFormatter, CheckListsFilesOutOfFormAndFormatRewritesThem) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tillbrook_fmt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.json").string(), bad = (dir / "bad.json").string(),
                      broken = (dir / "broken.json").string();
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the formatter opens the file. The good file needs its final line break to count as
    // canonical.
    std::ofstream(good) << "{\"a\": 1}\n";
    std::ofstream(bad) << "{ \"a\":1 }";
    std::ofstream(broken) << "{";

    app::FormatOptions check;
    check.check = true;
    // The broken file is left out here, so the result 1 can only come from the layout of the bad
    // one.
    check.files = {good, bad};
    std::ostringstream out;
    EXPECT_EQ(app::FormatSceneFiles(check, out), 1);
    EXPECT_EQ(out.str(), bad + ": not in canonical form (tillbrook fmt rewrites it)\n");

    app::FormatOptions rewrite;
    rewrite.files = {good, bad, broken};
    // Emptying the stream makes the next comparison see the output of one call alone.
    out.str("");
    EXPECT_EQ(app::FormatSceneFiles(rewrite, out), 1);  // the broken file is reported, untouched
    EXPECT_EQ(out.str(),
              "formatted " + bad + "\n" + broken + ": line 1, column 2: expected a key\n");
    std::ifstream in(bad);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"a\": 1}\n");
    out.str("");
    // The same check options now pass silently, which shows that what the rewrite produces is what
    // the check accepts.
    EXPECT_EQ(app::FormatSceneFiles(check, out), 0);
    EXPECT_EQ(out.str(), "");
    std::filesystem::remove_all(dir);
}
