// The scene data loader: every kind of value reaches its field, references resolve across
// includes and forward, templates build independent copies, callbacks carry each argument
// kind, and broken data is reported in full with nothing created. Also the asset database and
// packaged text resources.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TextResources.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/TemplateAsset.h"
#include "tests/platform/fixtures/LoaderFixtures.h"

using namespace platform;
using fixture::Holder;
using fixture::LoudSink;
using fixture::Note;
using fixture::Sink;

namespace {

// kPackage must stay free of errors: the tests load its Main scene and expect ValidateAll to pass.
// It also holds the crate template and the hello note that several tests compare by pointer, by
// name or by text.
const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "loader_package";
// kBroken holds faults on purpose. ReportsEveryErrorAndCreatesNothing compares its Broken scene's
// errors one by one and in order, so a fault added to or taken from that scene, or a file it
// includes, needs the same change in the expected list.
const std::filesystem::path kBroken = std::filesystem::path(TILLBROOK_TEST_DATA) / "loader_broken";

// A package folder of its own for one test or one table case. The constructor makes it empty and
// the destructor removes it with all its files, so cases that write the same file names do not see
// each other's data.
class TempDir {
public:
    TempDir() {
        // The counter tells apart folders made within one process, and the process id those of
        // test processes running at the same time.
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("tillbrook_loader_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so a folder left by an earlier run may bear the same
        // name. Clearing it first keeps its old files out of this test.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The overload taking an error code reports failure through ec instead of throwing. An
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    // Writes one file below the folder, making the folders in between, so "assets/.keep" with
    // empty text is enough to bring an assets folder into being. The bytes go out as given, and
    // the temporary stream closes at the end of its statement, so the file is complete before a
    // library or the database reads it.
    void Write(const std::string& relative, const std::string& text) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// Keeps the order of the objects, so comparing the result with a list checks sibling order as well
// as names.
std::vector<std::string> Names(std::span<const std::unique_ptr<SceneObject>> objects) {
    std::vector<std::string> names;
    for (const auto& o : objects) names.push_back(o->Name());
    return names;
}

// Direct children by name, in order; grandchildren are left out.
std::vector<std::string> ChildNames(const SceneObject& o) {
    std::vector<std::string> names;
    for (size_t i = 0; i < o.ChildCount(); ++i) names.push_back(o.Child(i)->Name());
    return names;
}

// Every Holder on the object itself, switched-off ones included: on the HUD the second one is
// disabled and still counted. Tests take index 0 as the first Holder in the scene data.
std::vector<Holder*> HoldersOf(const SceneObject& o) {
    std::vector<Holder*> out;
    o.GetComponents(out);
    return out;
}

// Tests that read "Note" assets need that loader registered first. The asset database is one
// instance for the whole process, so assets loaded by one test can still be there in the next;
// tests of loading therefore compare counts before and after.
class SceneLoader : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registering the loader must bear being repeated.
    void SetUp() override { fixture::RegisterNoteLoader(); }
};

}  // namespace

// The library is declared before the world here and in the tests below. Locals are destroyed in
// reverse order, so the library outlives the world that was given its address.
TEST_F(SceneLoader, SetsEveryKindOfFieldAndResolvesReferencesAcrossIncludes) {
    SceneLibrary library(kPackage);
    World world;
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    // Main is the first name in the package's build order, hence index 0.
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 0);

    // Roots: the file's own, then the unparented include; the template copy without a name
    // keeps its template's.
    EXPECT_EQ(Names(world.Roots()),
              (std::vector<std::string>{"HUD", "speaker", "Levels", "Crate1", "Crate", "Extra"}));
    SceneObject* hud = world.Find("HUD");
    SceneObject* speakerObject = world.Find("speaker");
    SceneObject* levels = world.Find("Levels");
    ASSERT_TRUE(hud && speakerObject && levels);
    // The parented include and the file it includes both go under "levels".
    EXPECT_EQ(ChildNames(*levels), (std::vector<std::string>{"Lamp", "deep"}));
    // Index 0 is Lamp, as the list of child names above shows. The pointer is compared later with
    // references that name this object from another file.
    SceneObject* lamp = levels->Child(0);
    auto* speaker = speakerObject->GetComponent<LoudSink>();
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->Volume, 3);  // a field of the derived class

    EXPECT_EQ(hud->Tag(), "Hud");
    EXPECT_EQ(hud->Layer(), 5);
    const Transform& t = hud->GetTransform();
    EXPECT_EQ(t.LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(t.LocalScale(), (Vector3{2, 2, 2}));
    // Rotations are compared approximately because they are computed from angles with rounding.
    // The positions and scales above are small whole numbers, which floats hold exactly.
    EXPECT_TRUE(Quaternion::ApproxEqual(t.LocalRotation(), Quaternion::Euler(0, 90, 0)));

    const auto holders = HoldersOf(*hud);
    ASSERT_EQ(holders.size(), 2u);
    const Holder& h = *holders[0];
    EXPECT_EQ(h.Count, -12);
    EXPECT_EQ(h.Speed, 2.0f);
    EXPECT_TRUE(h.Flag);
    EXPECT_EQ(h.Label, "hello");
    EXPECT_EQ(h.Mood_, fixture::Mood::Frantic);
    EXPECT_EQ(h.Size.x, 1.5f);
    EXPECT_EQ(h.Size.y, 2.0f);
    EXPECT_EQ(h.Offset, (Vector3{1, 2, 3}));
    EXPECT_TRUE(Quaternion::ApproxEqual(h.Turn, Quaternion::Euler(0, 90, 0)));
    // An alpha of 128 out of 255 is about 0.502, not 0.5. The expected value is the same float
    // division, so the exact comparison holds.
    EXPECT_EQ(h.Tint, (Color{1, 0, 0, 128.0f / 255.0f}));
    // The three references below name an object, a component and a transform, yet each must come
    // out as a pointer to the one live instance in this world.
    EXPECT_EQ(h.Target.Get(), lamp);
    EXPECT_EQ(h.SinkRef.Get(), speaker);
    EXPECT_EQ(h.Place.Get(), &lamp->GetTransform());
    ASSERT_TRUE(h.Text);
    EXPECT_EQ(h.Text->text, "hello note");
    ASSERT_TRUE(h.Spawn);
    EXPECT_EQ(h.Numbers, (std::vector<int>{1, 2, 3}));  // replaces the default, not merged
    ASSERT_EQ(h.Waves.size(), 1u);
    EXPECT_EQ(h.Waves[0].Time, 0.5f);
    EXPECT_EQ(h.Waves[0].Count, 1);  // left out: the C++ default
    // The list keeps both entries although the second refers to nothing: an empty reference holds
    // its place and is not dropped.
    ASSERT_EQ(h.Waves[0].ObjectsToEnable.size(), 2u);
    EXPECT_EQ(h.Waves[0].ObjectsToEnable[0].Get(), hud->FindChild("Panel"));
    EXPECT_TRUE(h.Waves[0].ObjectsToEnable[1].IsEmpty());
    // Fields, forward references included, were set before Awake.
    EXPECT_EQ(h.Awakes, 1);
    EXPECT_EQ(h.Enables, 1);
    EXPECT_EQ(h.LabelAtAwake, "hello");
    EXPECT_TRUE(h.TargetAtAwake);

    // A second component of the same type, switched off by the data.
    EXPECT_EQ(holders[1]->Label, "second");
    // Switched off by itself on an active object: the component exists and has its fields, but
    // OnEnable has not run.
    EXPECT_FALSE(holders[1]->IsEnabled());
    EXPECT_EQ(holders[1]->Enables, 0);
    EXPECT_EQ(holders[1]->Count, 7);

    // References out of an included file, and into a template copy.
    const Holder& lampHolder = *lamp->GetComponent<Holder>();
    EXPECT_EQ(lampHolder.Target.Get(), hud);
    EXPECT_EQ(lampHolder.SinkRef.Get(), speaker);
    // Child 1 is "deep", which comes from a file included by an include. Its target is the root of
    // a template copy in the outermost file, so the reference crosses both includes.
    EXPECT_EQ(levels->Child(1)->GetComponent<Holder>()->Target.Get(), world.Find("Crate1"));

    // An inactive object stays inactive and its components asleep.
    SceneObject* panel = hud->FindChild("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(panel->ActiveInHierarchy());
    // No Awake has run here, yet the label below is set: filling in fields does not wait for the
    // object to become active.
    EXPECT_EQ(panel->GetComponent<Holder>()->Awakes, 0);
    EXPECT_EQ(panel->GetComponent<Holder>()->Label, "panel");

    // The asset is the database's shared one.
    std::string error;
    // Equality of shared pointers means the same asset object, not one with equal content. The
    // scene's reference and this direct load must meet in one entry of the database.
    EXPECT_EQ(AssetDatabase::Instance().Load(kPackage, "Note", "notes/hello.txt", error), h.Text);
    EXPECT_EQ(AssetDatabase::Instance().Load(kPackage, "Template", "crate", error), h.Spawn);
}

// Each method of the sink writes its name and argument into Log, so the log shows which overload
// ran, with what value and in which order.
TEST_F(SceneLoader, CallbackListsCarryEveryArgumentKind) {
    SceneLibrary library(kPackage);
    World world;
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    SceneObject* hud = world.Find("HUD");
    ASSERT_NE(hud, nullptr);
    Holder& h = *HoldersOf(*hud)[0];
    auto* speaker = world.Find("speaker")->GetComponent<LoudSink>();
    SceneObject* panel = hud->FindChild("Panel");

    // Comparing the whole log also catches a call left out or made twice. Set appears once with
    // text and once with an int, so the kind of the argument chose the overload. SetActive belongs
    // to the scene object and leaves no log entry; its effect is read from the panel instead.
    h.OnFire.Invoke();
    EXPECT_EQ(speaker->Log,
              (std::vector<std::string>{"Ping", "TakeInt:4", "TakeFloat:3", "TakeFloat:2.5",
                                        "TakeBool:true", "TakeText:hi", "TakeMood:1", "TakeMood:5",
                                        "TakeObject:Lamp", "TakeSink:speaker",
                                        "TakeNote:hello note", "Set(text):words", "Set(int):9"}));
    // The last call targets the object itself: SetActive(true) wakes the panel.
    EXPECT_TRUE(panel->ActiveInHierarchy());
    // Right after loading this count is 0, as the test above checks, so the one Awake comes from
    // the callback.
    EXPECT_EQ(panel->GetComponent<Holder>()->Awakes, 1);

    // A callback list inside a record inside a list.
    speaker->Log.clear();
    // The log was cleared just before, so the single "Ping" can come from the wave's list alone.
    h.Waves[0].DoWork.Invoke();
    EXPECT_EQ(speaker->Log, (std::vector<std::string>{"Ping"}));
}

TEST_F(SceneLoader, TemplatesBuildIndependentCopies) {
    SceneLibrary library(kPackage);
    World world;
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Main"));

    // In place: overrides on the copy's root, the template's own tree and references inside.
    SceneObject* crate1 = world.Find("Crate1");
    ASSERT_NE(crate1, nullptr);
    EXPECT_EQ(crate1->Tag(), "Loot");
    // The place belongs to this copy. The tag and position are read from the root, while the
    // children below come from the template's tree.
    EXPECT_EQ(crate1->GetTransform().LocalPosition(), (Vector3{4, 0, 0}));
    EXPECT_EQ(ChildNames(*crate1), (std::vector<std::string>{"Lid", "Inner"}));
    EXPECT_NE(crate1->FindChild("Inner")->GetComponent<Sink>(),
              nullptr);  // from the nested template
    const Holder& inPlace = *crate1->GetComponent<Holder>();
    EXPECT_EQ(inPlace.Label, "crate");
    // A reference written inside the template must lead to this copy's own Lid. The same check is
    // made on the copies from Instantiate, where a pointer shared between copies would fail for at
    // least one of them.
    EXPECT_EQ(inPlace.Target.Get(), crate1->FindChild("Lid"));
    EXPECT_EQ(inPlace.SinkRef.Get(), crate1->FindChild("Lid")->GetComponent<Sink>());

    // By Instantiate: each copy refers to its own objects, and is awake on return.
    const Holder& hud = *HoldersOf(*world.Find("HUD"))[0];
    ASSERT_TRUE(hud.Spawn);
    // One copy takes a position and rotation, the other keeps what the template gives, so both
    // forms of Instantiate are used. The copy has no parent, so its world position is the very
    // position passed in.
    SceneObject* a = world.Instantiate(*hud.Spawn, Vector3{7, 0, 0}, Quaternion::Identity());
    SceneObject* b = world.Instantiate(*hud.Spawn);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->GetTransform().Position(), (Vector3{7, 0, 0}));
    const Holder& ha = *a->GetComponent<Holder>();
    const Holder& hb = *b->GetComponent<Holder>();
    EXPECT_EQ(ha.Target.Get(), a->FindChild("Lid"));
    EXPECT_EQ(hb.Target.Get(), b->FindChild("Lid"));
    EXPECT_EQ(ha.Awakes, 1);
    EXPECT_EQ(ha.Enables, 1);
    EXPECT_TRUE(ha.TargetAtAwake);

    // Firing the callbacks of copy a pings a's Lid and switches it off. The Lids of b and of the
    // copy in the scene must show neither effect, which proves that callback targets belong to one
    // copy just as plain references do.
    ha.OnFire.Invoke();
    EXPECT_EQ(a->FindChild("Lid")->GetComponent<Sink>()->Log, (std::vector<std::string>{"Ping"}));
    EXPECT_FALSE(a->FindChild("Lid")->ActiveSelf());
    EXPECT_TRUE(b->FindChild("Lid")->ActiveSelf());
    EXPECT_TRUE(b->FindChild("Lid")->GetComponent<Sink>()->Log.empty());
    EXPECT_TRUE(crate1->FindChild("Lid")->GetComponent<Sink>()->Log.empty());

    // Built directly, outside any build scope: fields are still set before Awake.
    SceneObject* c = hud.Spawn->Build(world, crate1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), crate1);
    EXPECT_TRUE(c->GetComponent<Holder>()->TargetAtAwake);
    EXPECT_EQ(c->GetComponent<Holder>()->LabelAtAwake, "crate");
}

// First builds straight through the library to get at the list of errors, then loads through the
// world, which gives back a bool and prints the errors.
TEST_F(SceneLoader, ReportsEveryErrorAndCreatesNothing) {
    SceneLibrary library(kBroken);
    World world;
    std::vector<std::string> errors;
    {
        // Hooks stay held back while the scope is open. The check for roots comes before Discard,
        // since afterwards an empty world would not show whether objects had been made and thrown
        // away.
        World::BuildScope scope(world);
        EXPECT_FALSE(library.Build(world, "Broken", errors));
        // Nothing was created, not even to be thrown away.
        EXPECT_TRUE(world.Roots().empty());
        scope.Discard();
    }
    const std::string b = "scenes/Broken.json: ";
    // Each line reads file, object path, place, reason, with "-" where there is no object. Order
    // counts: keys, ids, templates and includes come first, and the fields of Broken's components
    // follow once the included files are read, since a reference may name an id from any of them.
    // A template's own errors stand where the template is first used.
    const std::vector<std::string> expected = {
        b + "-: scene: names \"Broke\", the file is \"Broken\"",
        b + "Thing: colour: unknown key",
        b + "Thing: layer: layer 40 is out of range 0..31",
        b + "Thing: Nope: unknown component type",
        b + "Thing: Transform: not a component type scene data may add",
        b + "Thing/Child2: id: duplicate id \"twin\" (first used in scenes/Broken.json)",
        b + "Copy: template: unknown template \"nothing\"",
        "scenes/templates/bad_crate.json: Crate: Holder.Count: expected int, got text",
        b + "BadCopy: components: not allowed beside a template",
        "scenes/templates/loop.json: Loop/Object: template: template cycle: loop -> loop",
        b + "-: include[0]: included file \"scenes/broken/missing.json\" not found",
        "scenes/broken/loop_b.json: B: speed: unknown key",
        "scenes/broken/loop_b.json: -: include[0]: include cycle: scenes/broken/loop_a.json -> "
        "scenes/broken/loop_b.json -> scenes/broken/loop_a.json",
        "scenes/broken/syntax.json: -: json: line 2, column *",
        b + "-: include[3].parent: unknown id \"ghost\"",
        b + "Thing: Holder.Bogus: unknown field",
        b + "Thing: Holder.Label: expected text, got number",
        b + "Thing: Holder.Count: value 3000000000 is out of range for int",
        b + "Thing: Holder.Speed: expected float, got text",
        b + "Thing: Holder.Mood: value 3 is out of range (one of Calm, Busy, Frantic)",
        b + "Thing: Holder.Tint: colour channels are 0..1, got [2,0,0]",
        b + "Thing: Holder.Size: expected Vector2 [x, y], got list",
        b + "Thing: Holder.Target: unknown id \"ghost\"",
        b + "Thing: Holder.SinkRef: object \"plain\" has no Sink component",
        b + "Thing: Holder.Place.component: Sink is not a Transform",
        b + "Thing: Holder.Text: unknown asset \"notes/missing.txt\": file not found",
        "assets/notes/empty.txt: -: -: empty note",
        b + "Thing: Holder.Numbers[1]: expected int, got a fractional number",
        b + "Thing: Holder.Spawn: unknown template \"nothing\"",
        b + "Thing: Holder.Waves[0].Tme: unknown field",
        b + "Thing: Holder.Waves[0].Time: required field missing",
        b + "Thing: Holder.Text: unknown asset \"../secret.txt\": has a \"..\" component; paths "
            "must stay inside their folder",
        b + "Thing: Holder.Target.component: unknown key",
        b + "Thing: Holder.OnFire[0].method: unknown method \"Explode\" of Sink",
        b + "Thing: Holder.OnFire[1].arg: expected int, got text",
        b + "Thing: Holder.OnFire[2].arg: missing: Sink.TakeInt takes int",
        b + "Thing: Holder.OnFire[3].arg: Sink.Ping takes no argument",
        b + "Thing: Holder.OnFire[4].arg: no Sink.Set takes bool (they take int, text)",
        b + "Thing: Holder.OnFire[5].target: object \"plain\" has no Sink component",
        b + "Thing: Holder.OnFire[6].arg: missing: SceneObject.SetActive takes bool",
        b + "Thing/Child: Needy.Anchor: required reference is null",
        b + "Thing/Child: Needy.Level: required field missing",
        "scenes/broken/orphans.json: Orphan: Holder.Label: expected text, got bool",
    };
    // Stops the test on a different count, so the loop below can index both lists with the same i.
    // The message prints the whole list, which shows at once which line was added or lost.
    ASSERT_EQ(errors.size(), expected.size()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& want = expected[i];
        // A trailing star means that the rest of the line is free. The star is cut off and rfind
        // from position 0 tests for a prefix: for the syntax error, everything up to "column "
        // must match and the column number may vary.
        if (want.back() == '*')  // the parser's own wording follows
            EXPECT_EQ(errors[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << errors[i];
        else
            EXPECT_EQ(errors[i], want);
    }

    // Through the world: it fails, prints, and leaves the world empty.
    world.SetSceneSource(&library);
    // Capturing starts just before the load and must be ended by GetCapturedStderr, which also
    // gives stderr back to the tests that follow.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(world.LoadSceneNow("Broken"));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The last expected line stands for the whole list: finding it shows that printing did not
    // stop at the first error.
    EXPECT_NE(printed.find(expected.back()), std::string::npos);
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(SceneLoader, ValidateAllChecksTheBuildOrderScenesAndTemplates) {
    std::vector<std::string> errors;
    // The same errors vector serves both libraries. It is checked to be empty after the good
    // package, so what is counted below comes from the broken one.
    SceneLibrary good(kPackage);
    EXPECT_TRUE(good.ValidateAll(errors)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(std::vector<std::string>(good.BuildOrder().begin(), good.BuildOrder().end()),
              (std::vector<std::string>{"Main", "Small"}));

    SceneLibrary broken(kBroken);
    // One bad entry empties the whole order: "Nowhere" has no file and "Broken" is listed twice,
    // yet "Broken" does exist and is still not kept.
    EXPECT_TRUE(broken.BuildOrder().empty());  // a bad order is no order
    EXPECT_FALSE(broken.ValidateAll(errors));
    const std::string order = "scenes/build_order.json: -: ";
    // Problems of the build order come before those of scenes and templates, so they are the first
    // three lines.
    const std::vector<std::string> head(errors.begin(), errors.begin() + 3);
    EXPECT_EQ(head,
              (std::vector<std::string>{order + "extra: unknown key",
                                        order + "scenes[1]: no scene file scenes/Nowhere.json",
                                        order + "scenes[2]: \"Broken\" is listed twice"}));
    // The broken template shows once, though both the scene and the template pass find it.
    const std::string templateLine =
        "scenes/templates/bad_crate.json: Crate: Holder.Count: expected int, got text";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), templateLine), 1);
    // This file is reached through the Broken scene's includes. Its place in the list is left open
    // here, because the exact order within that scene has a test of its own.
    EXPECT_NE(
        std::find(errors.begin(), errors.end(),
                  "scenes/broken/orphans.json: Orphan: Holder.Label: expected text, got bool"),
        errors.end());
}

TEST_F(SceneLoader, PackagedFirstSceneLoadsCleanly) {
    SceneLibrary library(TILLBROOK_SOURCE_DIR);
    ASSERT_FALSE(library.BuildOrder().empty());
    // The name is copied from the build order and checked, so putting another scene first in the
    // real package means changing this test too.
    const std::string first = library.BuildOrder()[0];
    EXPECT_EQ(first, "Consent");
    World world;
    world.SetSceneSource(&library);
    std::vector<std::string> errors;
    // Validating first gives the reasons as text if something is wrong; LoadSceneNow alone would
    // say no more than false.
    EXPECT_TRUE(library.Validate(first, errors)) << ::testing::PrintToString(errors);
    ASSERT_TRUE(world.LoadSceneNow(first));
    EXPECT_NE(world.Find("Camera"), nullptr);
    EXPECT_NE(world.Find("Canvas"), nullptr);
}

TEST_F(SceneLoader, IncludeAndSceneFileProblems) {
    // Small cases that the big broken scene cannot hold at once.
    struct Case {
        // Every case validates a scene called "S". The files are pairs of path and text written
        // into a fresh folder, and error is the one line expected.
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string error;
    };
    // The first case writes no file at all. In the parent case the id "kid" does exist, but among
    // the objects the include brings in, so they would hang below themselves; that gets a message
    // other than "unknown id". The last case has a number beyond the range of a double, which must
    // be an error and not become infinity.
    const std::vector<Case> cases = {
        {"missing scene", {}, "scenes/S.json: -: scene: no such scene"},
        {"include leaves scenes/",
         {{"scenes/S.json", R"({"scene": "S", "include": ["../x.json"]})"}},
         "scenes/S.json: -: include[0]: include \"../x.json\" leaves the scenes folder"},
        {"scene includes itself",
         {{"scenes/S.json", R"({"scene": "S", "include": ["S.json"]})"}},
         "scenes/S.json: -: include[0]: include cycle: scenes/S.json -> scenes/S.json"},
        {"same file twice",
         {{"scenes/S.json", R"({"scene": "S", "include": ["a.json", "a.json"]})"},
          {"scenes/a.json", R"({"objects": []})"}},
         "scenes/S.json: -: include[1]: \"scenes/a.json\" is included more than once"},
        {"parent inside the include",
         {{"scenes/S.json", R"({"scene": "S", "include": [{"file": "a.json", "parent": "kid"}]})"},
          {"scenes/a.json", R"({"objects": [{"id": "top", "children": [{"id": "kid"}]}]})"}},
         "scenes/S.json: -: include[0].parent: id \"kid\" is one of the included objects"},
        {"missing scene key",
         {{"scenes/S.json", R"({"objects": []})"}},
         "scenes/S.json: -: scene: missing"},
        {"template name mismatch",
         {{"scenes/S.json", R"({"scene": "S", "objects": [{"template": "t"}]})"},
          {"scenes/templates/t.json", R"({"template": "u", "object": {}})"}},
         "scenes/templates/t.json: -: template: names \"u\", the file is \"t\""},
        {"number too large to hold",
         {{"scenes/S.json", R"({"scene": "S", "objects": [{"position": [1e999999, 0, 0]}]})"}},
         "scenes/S.json: -: json: a number is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [file, text] : c.files) dir.Write(file, text);
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneLibrary(dir.Path()).Validate("S", errors));
        // The whole list is compared, so one mistake must give exactly one error, with no further
        // errors following from it.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

TEST_F(SceneLoader, TheTagsAndLayersFileListsWhatObjectsMayName) {
    // One scene serves all cases, naming the tag "Hud" and layer 5. What changes is the list they
    // are checked against.
    const std::string scene =
        R"({"scene": "S", "objects": [{"name": "A", "tag": "Hud", "layer": 5}]})";
    const std::string file = "scenes/project/tags_and_layers.json: -: ";
    // The messages of the second-to-last case name Untagged, MainCamera and layer 0 (Default),
    // though its list does not: those are known without being listed. In the last case the list
    // has faults, yet neither "Hud" nor layer 5 is reported for the scene, so the good entries of
    // a faulty list still count.
    const struct {
        const char* name;
        const char* list;  // null: no file
        std::vector<std::string> errors;
    } cases[] = {
        {"no list: nothing is checked", nullptr, {}},
        {"both known", R"({"tags": ["Hud"], "layers": {"Ui": 5}})", {}},
        {"tag and layer unknown",
         R"({"tags": ["Loot"]})",
         {"scenes/S.json: A: tag: unknown tag \"Hud\" (scenes/project/tags_and_layers.json lists "
          "Untagged, MainCamera, Loot)",
          "scenes/S.json: A: layer: unknown layer 5 (scenes/project/tags_and_layers.json lists 0 "
          "(Default))"}},
        {"problems of the list itself",
         R"({"tags": ["Hud", "Hud", 3], "layers": {"Ui": 5, "Far": 40, "Again": 5}, "extra": 1})",
         {file + "tags[1]: \"Hud\" is listed twice", file + "tags[2]: expected a tag name, got 3",
          file + "layers.Far: expected a layer 0..31, got 40",
          file + "layers.Again: layer 5 is named twice", file + "extra: unknown key"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("assets/.keep", "");
        dir.Write("scenes/S.json", scene);
        if (c.list) dir.Write("scenes/project/tags_and_layers.json", c.list);
        std::vector<std::string> errors;
        // Validate must return true exactly when the case expects no errors, so the result and the
        // list cannot disagree.
        EXPECT_EQ(SceneLibrary(dir.Path()).Validate("S", errors), c.errors.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

// --- Asset database ------------------------------------------------------------------------

TEST_F(SceneLoader, AssetDatabaseLoadsOnceSharesAndReleases) {
    // A new folder gives a path no other test has loaded, so the first Load below has to read the
    // file.
    TempDir dir;
    dir.Write("assets/notes/a.txt", "alpha");
    AssetDatabase& db = AssetDatabase::Instance();
    std::string error;
    // Loads are counted from here, since tests run earlier in this process may have loaded notes
    // already.
    const int before = Note::loads;
    std::shared_ptr<Asset> first = db.Load(dir.Path(), "Note", "notes/a.txt", error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->AssetName(), "notes/a.txt");
    EXPECT_EQ(db.Load(dir.Path(), "Note", "notes/a.txt", error), first);
    // Two calls to Load but one run of the loader: the second was answered with the asset already
    // held.
    EXPECT_EQ(Note::loads, before + 1);

    // Held by someone: stays. Held by nobody: dropped, and the next load reads the file anew.
    db.ReleaseUnused();
    EXPECT_EQ(db.Load(dir.Path(), "Note", "notes/a.txt", error), first);
    const Asset* old = first.get();
    // Drops the last reference outside the database. The pointers returned inside the checks above
    // were temporaries and are gone by now.
    first.reset();
    // At least one, not exactly one: the database is shared by the whole process, and other tests
    // may have left assets that nobody holds any more.
    EXPECT_GE(db.ReleaseUnused(), 1u);
    auto again = db.Load(dir.Path(), "Note", "notes/a.txt", error);
    ASSERT_TRUE(again);
    EXPECT_EQ(Note::loads, before + 2);
    (void)old;
}

TEST_F(SceneLoader, AssetDatabaseKnowsTheEngineKinds) {
    AssetDatabase& db = AssetDatabase::Instance();
    std::string error;
    // Package root, kind and path go in separately. An audio path is relative to the assets folder
    // and keeps its extension, while the template below is asked for by bare name.
    auto clip = db.Load(TILLBROOK_SOURCE_DIR, "AudioClip", "audio/coin.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Kind(), std::string("AudioClip"));
    EXPECT_EQ(clip->AssetName(), "audio/coin.wav");
    auto crate = db.Load(kPackage, "Template", "crate", error);
    ASSERT_TRUE(crate) << error;
    EXPECT_NE(dynamic_cast<TemplateAsset*>(crate.get()), nullptr);

    // A broken file gives the loader's reason, without the absolute path the caller never named.
    TempDir dir;
    dir.Write("assets/bad.wav", "not a wave file at all");
    EXPECT_EQ(db.Load(dir.Path(), "AudioClip", "bad.wav", error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find(dir.Path().string()), std::string::npos) << error;
}

// Every spelling of a package root names the same normal file, from one call to the next.
TEST_F(SceneLoader, AssetDatabaseResolvesToTheNormalFile) {
    AssetDatabase& db = AssetDatabase::Instance();
    // These folders need not exist: Resolve works on the text of the path. "/pkg/./x/.." must give
    // "/pkg/scenes/templates/farm/crate.json", and "pkg/../other" must give
    // "other/scenes/templates/farm/crate.json".
    const char* roots[] = {"/pkg", "/pkg/", "/pkg/./x/..", "", ".", "./", "pkg/../other", "/"};
    // The second round asks again after all the other roots have been used, so an answer
    // remembered for one root and handed out for another would show.
    for (int round = 0; round < 2; ++round) {
        for (const char* root : roots) {
            SCOPED_TRACE(root);
            std::string error;
            const std::filesystem::path expected =
                (std::filesystem::path(root) / "scenes/templates" / "farm/crate.json")
                    .lexically_normal();
            // native() compares the characters. Comparing the paths themselves goes element by
            // element and would let a doubled slash pass as equal.
            EXPECT_EQ(db.Resolve(root, "Template", "farm/crate", error).native(),
                      expected.native());
            EXPECT_EQ(db.Resolve(root, "AudioClip", "audio/coin.wav", error).native(),
                      (std::filesystem::path(root) / "assets/audio/coin.wav")
                          .lexically_normal()
                          .native());
        }
    }
}

TEST_F(SceneLoader, AssetDatabaseRefusesBadRequestsBeforeReading) {
    TempDir dir;
    dir.Write("assets/notes/a.txt", "alpha");
    // The file exists, just outside the assets folder, so the "../secret.txt" cases can fail on
    // the path rule alone and not because nothing is there. In the same way notes/a.txt exists for
    // the spellings with "." and "//", which the file system would accept.
    dir.Write("secret.txt", "outside");
    { std::ofstream big(dir.Path() / "assets" / "big.txt", std::ios::binary); }
    // Sets the length to one byte over the limit without writing 64 MiB from the test. The
    // expected message spells out both numbers, so changing kMaxFileBytes means changing that line
    // as well.
    std::filesystem::resize_file(dir.Path() / "assets" / "big.txt",
                                 AssetDatabase::kMaxFileBytes + 1);
    struct Case {
        const char* kind;
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"Note", "", "empty path"},
        {"Note", "/etc/hostname", "absolute path; paths are relative to their folder"},
        {"Note", "../secret.txt", "has a \"..\" component; paths must stay inside their folder"},
        {"Note", "notes/../../secret.txt",
         "has a \"..\" component; paths must stay inside their folder"},
        {"Note", "notes/./a.txt", "has a \".\" component; paths must stay inside their folder"},
        {"Note", "notes//a.txt", "has an empty component"},
        {"Note", "notes\\a.txt", "contains a backslash; use '/'"},
        {"Note", "notes/none.txt", "file not found"},
        {"Note", "big.txt", "file is 67108865 bytes, over the limit of 67108864"},
        {"NoSuchKind", "notes/a.txt", "no loader for assets of kind NoSuchKind"},
    };
    const int before = Note::loads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(AssetDatabase::Instance().Load(dir.Path(), c.kind, c.path, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
    // The count covers all the cases together, including the oversized file, which must be turned
    // away by its size before a loader sees it.
    EXPECT_EQ(Note::loads, before);  // no loader ran
}

// --- Text resources ------------------------------------------------------------------------

TEST(TextResources, FindsPackagedTextByNameOnly) {
    TempDir dir;
    // Two files share the name "both", and the JSON one must win over the plain text.
    dir.Write("assets/resources/both.json", "{\"a\": 1}");
    dir.Write("assets/resources/both.txt", "plain");
    dir.Write("assets/resources/words-1_x.txt", "some words");
    // This file is really there, yet "a.b" finds nothing below: a dot in a name is refused, so a
    // caller cannot pick the extension.
    dir.Write("assets/resources/a.b.json", "dotted");
    dir.Write("assets/secret.json", "outside");
    EXPECT_EQ(LoadText(dir.Path(), "both"), std::optional<std::string>("{\"a\": 1}"));
    EXPECT_EQ(LoadText(dir.Path(), "words-1_x"), std::optional<std::string>("some words"));
    for (const char* name :
         {"missing", "", "a.b", "../secret", "resources/both", "both ", "b\xc3\xb6th"}) {
        SCOPED_TRACE(name);
        // A refused name and a missing file give the same nullopt, which differs from a file that
        // is present but empty.
        EXPECT_EQ(LoadText(dir.Path(), name), std::nullopt);
    }
}

TEST(SceneLoaderLimits, NestingDeeperThanTheLimitIsAnErrorNotACrash) {
    // Past 128 objects the loader refuses; far past, the document is refused before parsing.
    for (const auto& [levels, message] :
         {std::pair{129, "objects are nested deeper than 128 levels"},
          std::pair{20000, "json: line 1, column 3601: nested deeper than 512 levels"}}) {
        TempDir dir;
        std::string objects;
        // Each level adds 14 characters and two JSON levels, one object and one list. The text
        // before it has 30 characters and two levels, so 255 levels of objects reach 512 at column
        // 3600, and the next brace, at column 3601, is one too many. With 129 levels the depth is
        // 260, so the parser accepts the document and the loader's own limit speaks.
        for (int i = 0; i < levels; ++i) objects += "{\"children\": [";
        for (int i = 0; i < levels; ++i) objects += "]}";
        dir.Write("scenes/Deep.json", "{\"scene\": \"Deep\", \"objects\": [" + objects + "]}");
        dir.Write("assets/.keep", "");
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneLibrary(dir.Path()).Validate("Deep", errors));
        // One error for the whole document, however many levels lie beyond the limit.
        ASSERT_EQ(errors.size(), 1u) << levels;
        EXPECT_NE(errors[0].find(message), std::string::npos) << errors[0];
    }
    TempDir dir;
    std::string objects;
    // Exactly 128 levels must still validate, which together with 129 above pins the limit from
    // both sides.
    for (int i = 0; i < 128; ++i) objects += "{\"children\": [";
    for (int i = 0; i < 128; ++i) objects += "]}";
    dir.Write("scenes/Deep.json", "{\"scene\": \"Deep\", \"objects\": [" + objects + "]}");
    dir.Write("assets/.keep", "");
    std::vector<std::string> errors;
    EXPECT_TRUE(SceneLibrary(dir.Path()).Validate("Deep", errors))
        << ::testing::PrintToString(errors);
}

TEST(SceneLoaderLimits, DeepOrOddValuesAreQuotedBrieflyOnOneLine) {
    // 500 nested lists stay below the parser's 512 levels even inside the scene, where six levels
    // surround them and make 506. The value therefore gets as far as the checks, whose messages
    // must name its kind and not print it out.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    TempDir dir;
    dir.Write("scenes/build_order.json", "{\"scenes\": [\"Odd\", " + deep + "]}");
    // The key holds a JSON escape that the parser turns into a real line break. The expected
    // message shows it as a backslash and an n again, so the error stays on one line.
    dir.Write(
        "scenes/Odd.json",
        "{\"scene\": \"Odd\", \"objects\": [ {\"name\": \"A\", \"bad\\nkey\": 1, \"components\": [ "
        "{\"type\": \"AudioSource\", \"clip\": {\"asset\": " +
            deep + "}} ] } ]}");
    dir.Write("assets/.keep", "");
    std::vector<std::string> errors;
    EXPECT_FALSE(SceneLibrary(dir.Path()).ValidateAll(errors));
    const std::vector<std::string> expected = {
        "scenes/build_order.json: -: scenes[1]: expected a scene name, got list",
        "scenes/Odd.json: A: bad\\nkey: unknown key",
        "scenes/Odd.json: A: AudioSource.clip: expected asset AudioClip {\"asset\": path}, got "
        "object",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end())
            << line << "\n"
            << ::testing::PrintToString(errors);
    // Goes over every reported error, not just the three expected ones, since other messages may
    // also quote something from the file.
    for (const std::string& line : errors) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(SceneLoaderLimits, ABrokenTemplateTriedByAnOverloadIsStillReported) {
    TempDir dir;
    dir.Write("assets/.keep", "");
    // The template's one fault is the unknown key "colour". The scene uses it twice, first as a
    // callback argument and then as the Spawn field.
    dir.Write("scenes/templates/cracked.json",
              R"({"template": "cracked", "object": {"name": "Crate", "colour": 1}})");
    // The target is the object's own Sink, so it resolves and the argument gets tried against the
    // method's parameters.
    dir.Write("scenes/T.json",
              R"({"scene": "T", "objects": [ {"id": "a", "name": "A", "components": [
        {"type": "Sink"},
        {"type": "Holder", "OnFire": [ {"target": {"ref": "a", "component": "Sink"}, "method": "Spawn",
                                        "arg": {"template": "cracked"}} ],
                           "Spawn": {"template": "cracked"}} ] } ]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(SceneLibrary(dir.Path()).Validate("T", errors));
    // The template's own error has to be in the list even though the template was first met while
    // trying an argument. It would be lost if the errors of that try were dropped and the template
    // then counted as already reported. Other errors may stand beside it, so the line is searched
    // for.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "scenes/templates/cracked.json: Crate: colour: unknown key"),
              errors.end())
        << ::testing::PrintToString(errors);
}
