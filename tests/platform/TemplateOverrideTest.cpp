// Template copies with overrides: fields of the copy's root and of named children set at the
// place of use, references from them resolved among the scene's ids, children of a copy given
// scene ids; and every mistake in an override reported as a load error at its object.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/platform/fixtures/LoaderFixtures.h"

using namespace platform;
using fixture::Holder;
using fixture::Sink;

namespace {

// Writes small scene packages to a throwaway directory and runs them through the scene library.
// One test loads a valid scene into a world and compares the objects that result; the other feeds
// malformed overrides to Validate and compares the exact error list. Both use the card and pin
// templates below, and since the card nests the pin, both template files are written before the
// library reads the package. The package object has to outlive that use, because its destructor
// deletes the directory. Changing a template's names, children or components changes the expected
// messages too.
class TempPackage {
public:
    TempPackage() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter keeps
        // packages within one process apart: the first ends in _0, the next in _1.
        path_ =
            std::filesystem::temp_directory_path() /
            ("tillbrook_overrides_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so a directory left by a killed run is cleared before
        // its files can mix with the new ones.
        std::filesystem::remove_all(path_);
        Write("scenes/build_order.json", R"({"scenes": ["S"]})");
        // The directory is what matters here: Write creates assets on the way to an empty file.
        Write("assets/.keep", "");
    }
    ~TempPackage() {
        std::error_code ec;
        // The overload taking an error code does not throw when a file cannot be deleted; an
        // exception leaving a destructor would end the whole test run.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    // Parent directories come first because a file stream does not create them. The stream is a
    // temporary, so the text is flushed and the file closed by the time Write returns.
    void Write(const std::string& relative, const std::string& text) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// A card: a Holder on the root calling its own Sink, a face with a Holder, two marks of one
// name and a nested copy of a pin.
const char* kCard = R"({"template": "card", "object": {
  "id": "card", "name": "Card",
  "components": [
    {"type": "Sink"},
    {"type": "Holder", "Label": "card", "Count": 1,
     "OnFire": [{"target": {"ref": "card", "component": "Sink"}, "method": "Ping"}]}],
  "children": [
    {"name": "Face", "components": [{"type": "Holder", "Label": "face", "Numbers": [1, 2]}],
     "children": [{"name": "Mark", "components": [{"type": "Holder"}]}]},
    {"name": "Twin"}, {"name": "Twin"},
    {"template": "pin"}]}})";
// The template is asked for as "pin", but override paths use the object's name, so the card's
// nested copy is reached as "Pin".
const char* kPin = R"({"template": "pin", "object": {
  "name": "Pin", "components": [{"type": "Holder", "Label": "pin"}]}})";

// Takes null and passes it on, so the result of a Find can be handed straight in.
Holder* HolderOf(SceneObject* o) {
    return o ? o->GetComponent<Holder>() : nullptr;
}

}  // namespace

// References run both ways: boss comes first and names face1, an id that exists through an
// override in a later object, while the overrides name boss. Resolving references while reading
// the objects in order would fail on face1. "Two" has no overrides and shows that those of "One"
// do not leak.
TEST(TemplateOverrides, SetFieldsOfTheCopyAndReachTheScenesIds) {
    fixture::RegisterNoteLoader();
    TempPackage package;
    package.Write("scenes/templates/card.json", kCard);
    package.Write("scenes/templates/pin.json", kPin);
    package.Write("scenes/S.json", R"({"scene": "S", "objects": [
      {"id": "boss", "name": "Boss", "components": [
        {"type": "Sink"},
        {"type": "Holder", "Target": {"ref": "face1"}, "SinkRef": {"ref": "one", "component": "Sink"}}]},
      {"id": "one", "template": "card", "name": "One", "overrides": {
        ".": {"Holder": {"Label": "first",
                         "OnFire": [{"target": {"ref": "boss", "component": "Sink"}, "method": "TakeInt", "arg": 3}]}},
        "Face": {"id": "face1", "Holder": {"Count": 5, "Numbers": [7]}},
        "Face/Mark": {"Holder": {"Target": {"ref": "boss"}}},
        "Pin": {"Holder": {"Label": "pinned"}}}},
      {"template": "card", "name": "Two"}]})");
    SceneLibrary library(package.Path());
    World world;
    world.SetSceneSource(&library);
    std::vector<std::string> errors;
    // Validated before loading, so a mistake in the scene text stops the test here with its
    // messages printed.
    ASSERT_TRUE(library.Validate("S", errors)) << ::testing::PrintToString(errors);
    ASSERT_TRUE(world.LoadSceneNow("S"));

    SceneObject* boss = world.Find("Boss");
    SceneObject* one = world.Find("One");
    SceneObject* two = world.Find("Two");
    ASSERT_TRUE(boss && one && two);
    Holder* oneRoot = HolderOf(one);
    ASSERT_TRUE(oneRoot);
    EXPECT_EQ(oneRoot->Label, "first");
    EXPECT_EQ(oneRoot->Count, 1);  // the template's, not given at the place of use
    // The calls given replace the template's.
    ASSERT_EQ(oneRoot->OnFire.Entries().size(), 1u);
    // "boss" is not an id inside the card, so this target shows that a reference in an override is
    // looked up among the scene's ids.
    EXPECT_EQ(oneRoot->OnFire.Entries()[0].target.Get(), boss->GetComponent<Sink>());
    EXPECT_EQ(oneRoot->OnFire.Entries()[0].method->name, "TakeInt");

    Holder* oneFace = HolderOf(world.Find("One/Face"));
    ASSERT_TRUE(oneFace);
    EXPECT_EQ(oneFace->Count, 5);
    EXPECT_EQ(oneFace->Label, "face");
    // A list is replaced whole: [7] over the template's [1, 2] leaves one number, neither {7, 2}
    // nor {1, 2, 7}.
    EXPECT_EQ(oneFace->Numbers, std::vector<int>{7});
    EXPECT_EQ(HolderOf(world.Find("One/Face/Mark"))->Target.Get(), boss);
    EXPECT_EQ(HolderOf(world.Find("One/Pin"))->Label, "pinned");
    // The scene refers to the copy's child by the id the override gave it.
    EXPECT_EQ(HolderOf(boss)->Target.Get(), world.Find("One/Face"));
    // The id "one" stands for the copy's root, and the Sink found there came from the template.
    EXPECT_EQ(HolderOf(boss)->SinkRef.Get(), one->GetComponent<Sink>());

    // The other copy, and the template shared by both, keep the template's values.
    EXPECT_EQ(HolderOf(two)->Label, "card");
    ASSERT_EQ(HolderOf(two)->OnFire.Entries().size(), 1u);
    // The template's own reference to "card" is resolved inside the copy, so Two calls its own
    // Sink, not One's.
    EXPECT_EQ(HolderOf(two)->OnFire.Entries()[0].target.Get(), two->GetComponent<Sink>());
    // Neither the template nor the scene gives this face a Count, so 7 is what Holder has when no
    // data sets it; One's override to 5 must not show here.
    EXPECT_EQ(HolderOf(world.Find("Two/Face"))->Count, 7);
    EXPECT_EQ(HolderOf(world.Find("Two/Face"))->Numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(HolderOf(world.Find("Two/Pin"))->Label, "pin");
    EXPECT_EQ(HolderOf(world.Find("Two/Face/Mark"))->Target.Get(), nullptr);
    // Fields were set before anything woke.
    EXPECT_EQ(oneFace->LabelAtAwake, "face");
    // Covers a nested template as well: the override must land on the pin before it wakes, or the
    // recorded label would be "pin".
    EXPECT_EQ(HolderOf(world.Find("One/Pin"))->LabelAtAwake, "pinned");
}

TEST(TemplateOverrides, MistakesAreLoadErrorsNamingFileObjectAndField) {
    struct Case {
        const char* name;
        // Spliced between the brackets of the scene's "objects" list, so it must be one complete
        // JSON object.
        const char* object;  // the scene's one object
        std::string error;
    };
    const std::string s = "scenes/S.json: ";
    // A bad path is reported at the copy's root with the path in the message; a bad component or
    // field is reported at the child the path reached, as in "Card/Face: Holder.Cuont". The rows
    // give no name beside the template, so "Card" comes from the template. "Cuont" and "Hodler"
    // are misspelt on purpose. The row with the reference to "card" fails because that id belongs
    // to the template, not to the scene.
    const std::vector<Case> cases = {
        {"unknown child path", R"({"template": "card", "overrides": {"Face/Nose": {}}})",
         s + "Card: overrides.Face/Nose: no child \"Nose\" under \"Face\" (children: Mark)"},
        {"path into a leaf", R"({"template": "card", "overrides": {"Face/Mark/X": {}}})",
         s + "Card: overrides.Face/Mark/X: no child \"X\" under \"Face/Mark\" (it has no "
             "children)"},
        {"ambiguous child", R"({"template": "card", "overrides": {"Twin": {}}})",
         s + "Card: overrides.Twin: more than one child named \"Twin\""},
        {"unknown field",
         R"({"template": "card", "overrides": {"Face": {"Holder": {"Cuont": 1}}}})",
         s + "Card/Face: Holder.Cuont: unknown field"},
        {"wrong type",
         R"({"template": "card", "overrides": {".": {"Holder": {"Count": "three"}}}})",
         s + "Card: Holder.Count: expected int, got text"},
        {"reference to an unknown id",
         R"({"template": "card", "overrides": {"Face": {"Holder": {"Target": {"ref": "card"}}}}})",
         s + "Card/Face: Holder.Target: unknown id \"card\""},
        {"component not on the object",
         R"({"template": "card", "overrides": {"Face": {"Sink": {}}}})",
         s + "Card/Face: Sink: no such component on this object (it has Holder)"},
        {"unknown component type", R"({"template": "card", "overrides": {"Face": {"Hodler": {}}}})",
         s + "Card/Face: Hodler: unknown component type"},
        {"field map not an object", R"({"template": "card", "overrides": {"Face": {"Holder": 3}}})",
         s + "Card/Face: Holder: expected {\"<field>\": value, ...}, got number"},
        {"enabled",
         R"({"template": "card", "overrides": {"Face": {"Holder": {"enabled": false}}}})",
         s + "Card/Face: Holder.enabled: cannot be overridden"},
        {"id on the root", R"({"template": "card", "overrides": {".": {"id": "x"}}})",
         s + "Card: overrides: \".\" takes no id: the copy's root has the copy's own id"},
        {"duplicate id",
         R"({"id": "dup", "template": "card", "overrides": {"Face": {"id": "dup"}}})",
         s + "Card/Face: id: duplicate id \"dup\" (first used in scenes/S.json)"},
        {"overrides without a template", R"({"name": "Plain", "overrides": {}})",
         s + "Plain: overrides: only beside a template"},
        {"overrides not an object", R"({"template": "card", "overrides": []})",
         s + "Card: overrides: expected {\"<child path>\": {\"<Component>\": {fields}}}, got "
             "list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempPackage package;
        package.Write("scenes/templates/card.json", kCard);
        package.Write("scenes/templates/pin.json", kPin);
        package.Write("scenes/S.json",
                      std::string(R"({"scene": "S", "objects": [)") + c.object + "]}");
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneLibrary(package.Path()).Validate("S", errors));
        // Comparing the whole list also fails a case that reports its mistake twice or adds a
        // follow-on error.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}
