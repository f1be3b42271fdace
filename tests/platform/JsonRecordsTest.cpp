// Reflected records filled from JSON documents.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/json/JsonRecords.h"

namespace jsonrecordstest {

// The values double as the integer codes that JSON may use, and they must agree with the table in
// EnumNames.
enum class Network : int { Admob, Unity };
std::span<const platform::EnumValue> EnumNames(Network) {
    // Static storage is needed because the function returns a span over the array, which would
    // otherwise dangle. The unnamed parameter only selects the overload for this enum.
    static constexpr platform::EnumValue names[] = {{"Admob", 0}, {"Unity", 1}};
    return names;
}

struct Unit {
    TB_RECORD(Unit)
    std::string Name;
    bool Enabled = false;
    std::vector<std::string> Ids;
};
// The strings given here are both the keys looked up in the JSON and the path segments in error
// messages, as in "Units[1].Ids[0]". A member without a Field call has no key.
void Unit::Reflect(platform::RecordBuilder<Unit>& b) {
    b.Field<&Unit::Name>("Name").Field<&Unit::Enabled>("Enabled").Field<&Unit::Ids>("Ids");
}

// AppId, Interval, Count and Preferred start at values other than zero or empty, so a test can
// tell a kept default from a field that was cleared. The type's name also appears in errors, as in
// "expected an object (Config)".
struct Config {
    TB_RECORD(Config)
    std::string AppId = "unset";
    float Interval = 30;
    int Count = 7;
    Network Preferred = Network::Unity;
    Unit Banner;
    std::vector<Unit> Units;
    std::vector<Network> Networks;
    std::vector<int> Codes;
    std::vector<float> Weights;
};
void Config::Reflect(platform::RecordBuilder<Config>& b) {
    b.Field<&Config::AppId>("AppId")
        .Field<&Config::Interval>("Interval")
        .Field<&Config::Count>("Count")
        .Field<&Config::Preferred>("Preferred")
        .Field<&Config::Banner>("Banner")
        .Field<&Config::Units>("Units")
        .Field<&Config::Networks>("Networks")
        .Field<&Config::Codes>("Codes")
        .Field<&Config::Weights>("Weights");
}

TEST(JsonRecords, FillsFieldsByExactName) {
    struct Case {
        const char* text;
        std::function<void(const Config&)> check;
    };
    const Case cases[] = {
        {R"({})",
         [](const Config& c) {
             EXPECT_EQ(c.AppId, "unset");  // absent keys keep their defaults
             EXPECT_EQ(c.Interval, 30);
             EXPECT_EQ(c.Count, 7);
             EXPECT_EQ(c.Preferred, Network::Unity);
             EXPECT_TRUE(c.Units.empty());
         }},
        {R"({"AppId": "ca-app", "Interval": 90.5, "Count": 3, "Preferred": 0})",
         [](const Config& c) {
             EXPECT_EQ(c.AppId, "ca-app");
             EXPECT_FLOAT_EQ(c.Interval, 90.5f);
             EXPECT_EQ(c.Count, 3);
             // Code 0 picks Admob. As the default is Unity, the field must really have been
             // written.
             EXPECT_EQ(c.Preferred, Network::Admob);
         }},
        {R"({"Interval": 12, "appid": "lower case names nothing", "Extra": [1, {"x": 2}]})",
         [](const Config& c) {
             // A whole number is accepted for a float field, whereas an int field refuses a
             // fractional one (see the next test).
             EXPECT_EQ(c.Interval, 12);
             // Keys match by exact case, so "appid" is an unknown key. Unknown keys are skipped
             // without an error, nested values such as Extra included.
             EXPECT_EQ(c.AppId, "unset");
         }},
        {R"({"Preferred": "Admob", "Networks": [1, "Admob", 2, -1]})",
         [](const Config& c) {
             EXPECT_EQ(c.Preferred, Network::Admob);
             // Codes without a name are kept: their readers skip what they do not know.
             const std::vector<Network> expected = {
                 Network::Unity, Network::Admob, static_cast<Network>(2), static_cast<Network>(-1)};
             // One list may mix codes and names: 1 becomes Unity, "Admob" is looked up by name,
             // and 2 and -1 are stored as they are. An unknown name, unlike an unknown code, is an
             // error.
             EXPECT_EQ(c.Networks, expected);
         }},
        {R"({"Banner": {"Name": "Top", "Ids": ["a"]},
             "Units": [{"Name": "Interstitial", "Enabled": true, "Ids": ["x", "y"]},
                       {"Name": "Rewarded"}],
             "Codes": [1, 2, 3], "Weights": [0.5, 2]})",
         [](const Config& c) {
             EXPECT_EQ(c.Banner.Name, "Top");
             EXPECT_EQ(c.Banner.Ids, std::vector<std::string>{"a"});
             ASSERT_EQ(c.Units.size(), 2u);
             EXPECT_EQ(c.Units[0].Name, "Interstitial");
             EXPECT_TRUE(c.Units[0].Enabled);
             EXPECT_EQ(c.Units[0].Ids, (std::vector<std::string>{"x", "y"}));
             EXPECT_EQ(c.Units[1].Name, "Rewarded");
             EXPECT_FALSE(c.Units[1].Enabled);  // each element starts from its defaults
             EXPECT_TRUE(c.Units[1].Ids.empty());
             EXPECT_EQ(c.Codes, (std::vector<int>{1, 2, 3}));
             EXPECT_EQ(c.Weights, (std::vector<float>{0.5f, 2.0f}));
         }},
    };
    for (const Case& c : cases) {
        // A new record for each case, since absent keys leave fields alone and values from an
        // earlier case would stay.
        Config config;
        std::string error;
        ASSERT_TRUE(platform::JsonRecords::FromJson(c.text, config, &error)) << c.text << error;
        c.check(config);
    }
}

TEST(JsonRecords, AnyWrongTypeFailsTheWholeDocument) {
    // Each message is the path to the offending value, what was expected there and what was found.
    // List indices count from 0. 4294967296 is 2^32, too large for a 32-bit int, and 1e39 fits a
    // double but exceeds the float maximum of about 3.4e38. The cut-off text has 18 characters, so
    // its error is at column 19.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"AppId": "ok", "Count": "3"})", "Count: expected an integer, got a string"},
        {R"({"AppId": "ok", "Count": 2.5})", "Count: expected an integer, got a fractional number"},
        {R"({"Count": 4294967296})", "Count: integer out of int range, got an integer"},
        {R"({"Interval": true})", "Interval: expected a number, got a boolean"},
        {R"({"Interval": 1e39})", "Interval: number out of float range, got a fractional number"},
        {R"({"AppId": null})", "AppId: expected a string, got null"},
        {R"({"Preferred": "admob"})", "Preferred: \"admob\" names no value, got a string"},
        {R"({"Preferred": 1.5})",
         "Preferred: expected an integer code or a value name, got a fractional number"},
        {R"({"Banner": []})", "Banner: expected an object (Unit), got an array"},
        {R"({"Units": [{"Name": "a"}, {"Ids": [1]}]})",
         "Units[1].Ids[0]: expected a string, got an integer"},
        {R"({"Weights": [1, "2"]})", "Weights[1]: expected a number, got a string"},
        {R"({"Units": {"Name": "a"}})", "Units: expected an array (list of Unit), got an object"},
        {R"([1, 2])", "document: expected an object (Config), got an array"},
        {R"({"AppId": "cut off)",
         "document: line 1, column 19: syntax error while parsing value - invalid string: "
         "missing closing quote; last read: '\"cut off'"},
        {"",
         "document: line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
    };
    for (const auto& [text, message] : cases) {
        Config config;
        // These values differ from the defaults, so the checks below catch a record that was reset
        // as well as one that was partly filled. Two cases carry a valid AppId ahead of the bad
        // Count, and it must not get through either.
        config.AppId = "before";
        config.Units.resize(1);
        std::string error;
        EXPECT_FALSE(platform::JsonRecords::FromJson(text, config, &error)) << text;
        EXPECT_EQ(error, message) << text;
        // Nothing of the document reached the record.
        EXPECT_EQ(config.AppId, "before") << text;
        EXPECT_EQ(config.Count, 7) << text;
        EXPECT_EQ(config.Units.size(), 1u) << text;
    }
}

TEST(JsonRecords, DeepNestingIsRefusedBeforeParsing) {
    // Every bracket is closed, so depth is the only ground for refusal. Extra is no field of
    // Config, which shows that the limit also holds for values that would be skipped.
    const std::string deep =
        "{\"Extra\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    Config config;
    std::string error;
    EXPECT_FALSE(platform::JsonRecords::FromJson(deep, config, &error));
    // The brace is level 1 and the text before the first bracket is 10 characters long, so bracket
    // k sits at column 10 + k and opens level 1 + k. Level 513 is the first one too deep: k = 512,
    // column 522.
    EXPECT_EQ(error, "document: line 1, column 522: nested deeper than 512 levels");
    // Brackets inside strings do not count.
    const std::string quoted = "{\"AppId\": \"" + std::string(1000, '[') + "\"}";
    ASSERT_TRUE(platform::JsonRecords::FromJson(quoted, config, &error)) << error;
    EXPECT_EQ(config.AppId, std::string(1000, '['));
}

}  // namespace jsonrecordstest
