// Outside JSON within bounds: every reader refuses a document nested past kMaxJsonDepth before
// parsing it, and files are read only when regular and within their size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/input/InputTimeline.h"
#include "platform/json/BoundedJson.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace {

using namespace platform;

// Objects nested `levels` deep and then another key beside them, the shape that made the
// ordered object copy itself level by level.
std::string DeepValue(int levels) {
    // Two levels give {"a": {"a": 1, "b": 2}, "b": 2}. Built with loops, so the depth costs no
    // stack here.
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\": ";
    text += "1";
    for (int i = 0; i < levels; ++i) text += ", \"b\": 2}";
    return text;
}

TEST(BoundedJson, EveryReaderRefusesADocumentNestedTooDeep) {
    // Far past the limit of 512, so a reader that parsed first and counted later would already
    // have gone through all 15000 levels.
    const std::string deep = DeepValue(15000);
    // Each entry puts the deep value under a key of an object, runs one reader and returns its
    // error, after checking that nothing was parsed.
    const std::pair<const char*, std::function<std::string()>> readers[] = {
        {"input timeline",
         [&] {
             std::string error;
             EXPECT_FALSE(
                 InputTimeline::Parse("{\"actions\": [], \"x\": " + deep + "}", "t.json", &error));
             return error;
         }},
        {"animator controller",
         [&] {
             std::string error;
             EXPECT_EQ(AnimatorController::Parse("{\"states\": " + deep + "}", error), nullptr);
             return error;
         }},
        {"material",
         [&] {
             std::string error;
             EXPECT_EQ(Material::Parse("{\"color\": " + deep + "}", ".", error), nullptr);
             return error;
         }},
        {"mesh",
         [&] {
             std::string error;
             EXPECT_EQ(Mesh::Parse("{\"parts\": " + deep + "}", error), nullptr);
             return error;
         }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        const std::string error = read();
        // The column depends on how much text stands before the deep value, so only the words
        // around it are compared. The line is 1 because the text has no line breaks.
        EXPECT_NE(error.find("json: line 1, column "), std::string::npos) << error;
        EXPECT_NE(error.find(": nested deeper than 512 levels"), std::string::npos) << error;
    }
}

TEST(BoundedJson, CountsOnlyTheBracketsOutsideStringsAndComments) {
    const auto nest = [](int levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // Exactly 512 levels are still accepted; the limit is the last good depth.
    EXPECT_EQ(FindTooDeep(nest(kMaxJsonDepth)), std::nullopt);
    // The outer bracket and the 511 inside it reach the limit exactly, so counting even one
    // bracket from the string or the comments would tip it over. The escaped quote must not end
    // the string, or the brackets after it would count.
    const std::string quoted = "[\"[[\\\"[[\", // [[[\n /* [[[ */ " + nest(kMaxJsonDepth - 1) + "]";
    EXPECT_EQ(FindTooDeep(quoted), std::nullopt);

    const auto deep = FindTooDeep("{\n  \"x\": " + nest(kMaxJsonDepth));
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(deep->Message(), "line 2, column 519: nested deeper than 512 levels");
    // Any value that parsing could not leave here, to show that a refused text does not touch the
    // output.
    nlohmann::json out = 7;
    JsonError error;
    EXPECT_FALSE(ParseBounded(nest(kMaxJsonDepth + 1), out, error));
    EXPECT_EQ(error.Message(), "line 1, column 513: nested deeper than 512 levels");
    EXPECT_EQ(out, 7);  // left as it was
}

TEST(BoundedJson, ReadsOnlyRegularFilesWithinTheirSize) {
    // The process id keeps test runs at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("tillbrook-bounded-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "four.json", std::ios::binary) << "[12]";
    // The file is four bytes long, so a limit of 4 accepts it and 3 does not: the limit is
    // inclusive. /dev/zero never ends and has no size to go by, so it must be refused for its
    // kind.
    const struct {
        std::filesystem::path file;
        std::size_t maxBytes;
        FileRead result;
    } cases[] = {
        {dir / "four.json", 4, FileRead::kRead},    {dir / "four.json", 3, FileRead::kTooLarge},
        {dir / "none.json", 4, FileRead::kMissing}, {dir, 4, FileRead::kNotRegular},
        {"/dev/zero", 4, FileRead::kNotRegular},
    };
    for (const auto& c : cases) {
        std::string text = "before";
        EXPECT_EQ(ReadRegularFile(c.file, c.maxBytes, text), c.result) << c.file;
        // The text is replaced only by a successful read; on any other result the caller's string
        // stays as it was.
        EXPECT_EQ(text, c.result == FileRead::kRead ? "[12]" : "before") << c.file;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST(BoundedJson, DataFilesRefuseAKeyTwiceInOneObjectAndSayWhere) {
    // The error gives the path to the object that holds the repeated key, with array indexes from
    // 0. In the second case the nested array and object close before "id" comes again, so the
    // check has to return to the outer object's keys, while the "id" in objects[0] does not count.
    const struct {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {R"({"a": 1, "a": 2})", "duplicate key \"a\" at the top"},
        {R"({"objects": [{"id": "x"}, {"id": "y", "c": [1, {"k": 1}], "id": "z"}]})",
         "duplicate key \"id\" in objects[1]"},
        {R"({"o": [[0], [1, {"n": {"k": 1, /* a comment */ "k": 2}}]]})",
         "duplicate key \"k\" in o[1][1].n"},
        // The same key in sibling or nested objects is no repetition.
        {R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}], "c": {"b": {"a": 0}}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Runs each text into both the sorted and the ordered JSON type, since the rule must not
        // depend on how an object stores its keys.
        for (const bool ordered : {false, true}) {
            platform::JsonError error;
            nlohmann::json plain;
            nlohmann::ordered_json kept;
            const bool ok = ordered ? platform::ParseDataFile(c.text, kept, error)
                                    : platform::ParseDataFile(c.text, plain, error);
            EXPECT_EQ(ok, *c.error == '\0');
            if (!ok) {
                EXPECT_EQ(error.Message(), c.error);
            }
        }
        // Outside data files (settings, downloads) the reader's own rule stands.
        nlohmann::json lenient;
        platform::JsonError ignored;
        EXPECT_TRUE(platform::ParseBounded(c.text, lenient, ignored, /*allowComments=*/true));
    }
}
