/*
 * Reads a JSON script of timed input and plays it back into an InputSource and UIEvents. LoadFile
 * reads the text, Parse checks it entry by entry into actions_, and Index sorts entry numbers into
 * three queues by game time, real time and frame. Apply takes what has come due from the queues
 * and hands it to Run, which picks the route: the overlay, a direct press, the screen or the
 * source. A bad entry fails the whole parse, whereas a target missing during playback is reported
 * to stderr and playback goes on.
 */
#include "platform/input/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Printable.h"
#include "platform/core/World.h"
#include "platform/input/InputSource.h"
#include "platform/json/BoundedJson.h"
#include "platform/ui/PointerInterceptor.h"
#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

using nlohmann::json;

// 4 MiB, the limit for a timeline without a "session" object.
constexpr size_t kMaxFileBytes = 4u << 20;
// A recording carries every frame's time and every pointer movement: it may be larger.
constexpr size_t kMaxRecordingBytes = 256u << 20;
// A path that starts with this is looked up among the interceptor's parts instead of the scene's
// objects.
constexpr std::string_view kOverlayPrefix = "AdOverlay/";
constexpr int kOverlayPointer = UIEvents::kScriptPointer;
constexpr size_t kMaxActions = 100000;
constexpr size_t kMaxRecordedActions = 10000000;
// Recorded entries may name ids from 0 up to one less than this; entries timed in seconds stop at
// kMaxPointers - 1.
constexpr int kRecordedPointers = UIEvents::kMaxPointers + UIEvents::kObjectPointers;

// One entry's problem; the parser adds the source and the entry number.
struct EntryError {
    std::string what;
};

struct ActionKey {
    const char* name;
    InputAction::Kind kind;
};
// The key's name is what selects the action, and its value is the target: {"click": "HUD/MilkBtn",
// "t": 2}. A new action needs a row here and a case in ReadWhat and in Run.
constexpr ActionKey kActionKeys[] = {
    {"click", InputAction::Kind::Click},
    {"hold", InputAction::Kind::Hold},
    {"release", InputAction::Kind::Release},
    {"drag", InputAction::Kind::Drag},
    {"axis", InputAction::Kind::Axis},
    {"key", InputAction::Kind::Key},
    {"back", InputAction::Kind::Back},
    {"pointerDown", InputAction::Kind::PointerDown},
    {"pointerMove", InputAction::Kind::PointerMove},
    {"pointerUp", InputAction::Kind::PointerUp},
    {"pointerDelta", InputAction::Kind::PointerDelta},
};
// Keys that go with an action.
constexpr const char* kExtraKeys[] = {"t",     "realTime", "frame",   "value",
                                      "delta", "state",    "pointer", "direct"};

// Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "\"" + std::string(...).
std::string Quote(std::string_view s) {
    std::string quoted(1, '"');
    quoted.append(Printable(s));
    quoted.push_back('"');
    return quoted;
}

Vector2 ReadPoint(const json& v, const char* key) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw EntryError{fmt::format("\"{}\" must be [x, y]", key)};
    const Vector2 p{v[0].get<float>(), v[1].get<float>()};
    // Checked after the conversion to float: 1e39 is a valid JSON number but too large for a
    // float, so it arrives here as infinity.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw EntryError{fmt::format("\"{}\" must be finite numbers", key)};
    return p;
}

std::string ReadPath(const json& v, const char* key) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw EntryError{fmt::format("\"{}\" must be an object path (non-empty text)", key)};
    return v.get<std::string>();
}

bool ReadDirect(const json& entry) {
    if (!entry.contains("direct")) return false;
    if (!entry["direct"].is_boolean()) throw EntryError{"\"direct\" must be true or false"};
    return entry["direct"].get<bool>();
}

InputAction ReadWhat(const json& entry, const ActionKey& key, InputAction a);

// Turns one entry into an action in three steps: find its single action key while refusing unknown
// keys, read when it is due, then let ReadWhat read the rest. Problems are thrown as EntryError,
// which Parse catches.
InputAction ReadAction(const json& entry) {
    if (!entry.is_object()) throw EntryError{"expected an object"};
    InputAction a;
    const ActionKey* action = nullptr;
    for (const auto& [key, value] : entry.items()) {
        const ActionKey* found = nullptr;
        for (const ActionKey& k : kActionKeys)
            if (key == k.name) found = &k;
        if (found) {
            // Keys are visited in the JSON object's own order, so the message may name the two
            // actions in another order than the file does.
            if (action)
                throw EntryError{
                    fmt::format("two actions, \"{}\" and \"{}\"", action->name, found->name)};
            action = found;
            continue;
        }
        bool extra = false;
        for (const char* k : kExtraKeys) extra = extra || key == k;
        if (!extra) throw EntryError{"unknown key " + Quote(key)};
    }
    if (!action)
        throw EntryError{
            "no action (one of click, hold, release, drag, axis, key, back, pointerDown, "
            "pointerMove, pointerUp, pointerDelta)"};
    a.kind = action->kind;

    // When. A recorded entry is due at its frame; its "t" is the game time it was taken at.
    const bool hasFrame = entry.contains("frame");
    if (hasFrame) {
        const json& frame = entry["frame"];
        // The unsigned test refuses -1 and 2.5 before the value is read as uint64_t.
        if (!frame.is_number_unsigned() || frame.get<uint64_t>() == 0)
            throw EntryError{"\"frame\" must be a frame number, 1 or more"};
        if (entry.contains("realTime"))
            throw EntryError{"give one of \"frame\", \"t\" and \"realTime\""};
        a.atFrame = true;
        a.frame = frame.get<uint64_t>();
    }
    const bool hasGame = entry.contains("t"), hasReal = entry.contains("realTime");
    // Equal flags mean both clocks were given or neither was; without a frame, exactly one has to
    // say when the entry is due.
    if (!hasFrame && hasGame == hasReal)
        throw EntryError{"give exactly one of \"t\" and \"realTime\""};
    // A frame alone is enough to place the entry, so time keeps its default. When "t" is there too
    // it is still checked and stored, but Index orders the entry by frame.
    if (hasFrame && !hasGame) return ReadWhat(entry, *action, a);
    const json& when = hasGame ? entry["t"] : entry["realTime"];
    if (!when.is_number() || !std::isfinite(when.get<double>()) || when.get<double>() < 0)
        throw EntryError{fmt::format("\"{}\" must be a number of seconds, 0 or more",
                                     hasGame ? "t" : "realTime")};
    a.time = when.get<double>();
    a.realTime = hasReal;
    return ReadWhat(entry, *action, a);
}

// What; each action allows only its own extra keys.
InputAction ReadWhat(const json& entry, const ActionKey& key, InputAction a) {
    const ActionKey* action = &key;
    // Refuses extra keys that are known but belong to another action, such as "delta" beside
    // "click". The three timing keys are passed over because ReadAction has already dealt with
    // them.
    auto allow = [&](std::initializer_list<const char*> keys) {
        for (const char* k : kExtraKeys) {
            if (std::string_view(k) == "t" || std::string_view(k) == "realTime" ||
                std::string_view(k) == "frame")
                continue;
            bool allowed = false;
            for (const char* ok : keys) allowed = allowed || std::string_view(k) == ok;
            if (!allowed && entry.contains(k))
                throw EntryError{fmt::format("\"{}\" does not go with \"{}\"", k, action->name)};
        }
    };
    // The lookup relies on ReadAction having found this key in the entry: operator[] on a const
    // json object must not be given a missing key.
    const json& v = entry[action->name];
    switch (a.kind) {
        case InputAction::Kind::Click:
        case InputAction::Kind::Hold:
        case InputAction::Kind::Release:
            allow({"direct"});
            a.path = ReadPath(v, action->name);
            a.direct = ReadDirect(entry);
            break;
        case InputAction::Kind::Drag:
            allow({"delta", "direct"});
            a.direct = ReadDirect(entry);
            a.path = ReadPath(v, action->name);
            if (!entry.contains("delta")) throw EntryError{"\"drag\" needs \"delta\": [dx, dy]"};
            a.point = ReadPoint(entry["delta"], "delta");
            break;
        case InputAction::Kind::Axis: {
            allow({"value"});
            if (!v.is_string()) throw EntryError{"\"axis\" must be an axis name"};
            auto axis = InputAxisFromName(v.get<std::string>());
            if (!axis)
                throw EntryError{"unknown axis " + Quote(v.get<std::string>()) +
                                 " (Throttle, Steer, Brake, WalkX, WalkY, LookX)"};
            a.axis = *axis;
            // Written as a negated <= so that NaN, for which comparisons are false, would be
            // refused along with values beyond 1.
            if (!entry.contains("value") || !entry["value"].is_number() ||
                !(std::fabs(entry["value"].get<double>()) <= 1.0))
                throw EntryError{"\"value\" must be a number from -1 to 1"};
            a.value = entry["value"].get<float>();
            break;
        }
        case InputAction::Kind::Key: {
            allow({"state"});
            if (!v.is_string()) throw EntryError{"\"key\" must be a key name"};
            auto key = KeyCodeFromName(v.get<std::string>());
            if (!key) throw EntryError{"unknown key name " + Quote(v.get<std::string>())};
            a.key = *key;
            // The state goes into value: 0 tap, 1 down (held), -1 up.
            if (entry.contains("state")) {
                const json& s = entry["state"];
                if (s == "tap")
                    a.value = 0;
                else if (s == "down")
                    a.value = 1;
                else if (s == "up")
                    a.value = -1;
                else
                    throw EntryError{"\"state\" must be \"tap\", \"down\" or \"up\""};
            }
            break;
        }
        case InputAction::Kind::Back:
            allow({});
            // Compared as JSON, so 1 or "true" is refused too.
            if (v != true) throw EntryError{"\"back\" must be true"};
            a.key = KeyCode::Escape;
            break;
        case InputAction::Kind::PointerDown:
        case InputAction::Kind::PointerMove:
        case InputAction::Kind::PointerUp:
            allow({"pointer"});
            a.point = ReadPoint(v, action->name);
            if (entry.contains("pointer")) {
                const json& id = entry["pointer"];
                // A recording also names the pointers of presses by object (10 and up).
                const int64_t last = a.atFrame ? kRecordedPointers - 1 : UIEvents::kMaxPointers - 1;
                // is_number_integer also accepts unsigned values beyond int64_t;
                // 18446744073709551615 reads as -1 here and is refused by the lower bound.
                if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > last)
                    throw EntryError{
                        fmt::format("\"pointer\" must be an integer from 0 to {}", last)};
                a.pointer = id.get<int>();
            }
            break;
        case InputAction::Kind::PointerDelta:
            allow({});
            a.point = ReadPoint(v, action->name);
            break;
    }
    return a;
}

// An object by path from a root ("HUD/MilkBtn") or by name, active or not.
SceneObject* FindAny(World& world, std::string_view path) {
    // With "HUD/MilkBtn" the part before the first slash must be a root's name and the rest is
    // searched below it. Without a slash, each root is tried by its own name and then through its
    // children. A root that matches but lacks the child does not end the search, since another
    // root may share its name.
    const size_t slash = path.find('/');
    for (const auto& root : world.Roots()) {
        if (slash == std::string_view::npos) {
            if (root->Name() == path) return root.get();
            if (SceneObject* o = root->FindChild(path)) return o;
        } else if (root->Name() == path.substr(0, slash)) {
            if (SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
        }
    }
    return nullptr;
}

}  // namespace

// Returns a timeline that is indexed and ready for Apply, or nullopt with a message prefixed by
// the source's name. error may be null when the caller needs no message.
std::optional<InputTimeline> InputTimeline::Parse(std::string_view text, std::string_view source,
                                                  std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<InputTimeline> {
        if (error) *error = fmt::format("{}: {}", Printable(source), what);
        return std::nullopt;
    };
    json doc;
    if (JsonError parse; !ParseBounded(text, doc, parse, /*allowComments=*/true))
        return fail(text.size() > kMaxFileBytes ? fmt::format("larger than {} bytes", kMaxFileBytes)
                                                : "json: " + Printable(parse.Message()));
    // A bare array is taken as the list itself; an object has to hold it under "actions". The
    // pointer refers into doc, so doc has to outlive the loop below.
    const json* list = &doc;
    InputTimeline timeline;
    bool recording = false;
    if (doc.is_object()) {
        for (const auto& [key, value] : doc.items())
            if (key != "actions" && key != "screen" && key != "session")
                return fail("unknown key " + Quote(key) + " (expected \"actions\")");
        if (!doc.contains("actions")) return fail("missing \"actions\"");
        list = &doc["actions"];
        if (doc.contains("screen")) {
            const json& screen = doc["screen"];
            // The negated comparisons also refuse NaN. The lower bound of 1 matters later, because
            // Scaled divides by both sizes.
            if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number() ||
                !screen[1].is_number() || !(screen[0].get<double>() >= 1) ||
                !(screen[1].get<double>() >= 1) || !(screen[0].get<double>() <= 1e6) ||
                !(screen[1].get<double>() <= 1e6))
                return fail("\"screen\" must be [width, height] in pixels");
            timeline.screen_ = {screen[0].get<float>(), screen[1].get<float>()};
        }
        if (doc.contains("session")) {
            if (!doc["session"].is_object()) return fail("\"session\" must be an object");
            // Kept as JSON text without being interpreted here. Its presence alone marks the file
            // as a recording and raises the limits on size and entry count.
            timeline.session_ = doc["session"].dump();
            recording = true;
        }
    }
    // Has to wait until the document is parsed, since only the "session" key tells whether the
    // larger limit applies.
    if (!recording && text.size() > kMaxFileBytes)
        return fail(fmt::format("larger than {} bytes", kMaxFileBytes));
    if (!list->is_array()) return fail("\"actions\" must be a list of entries");
    const size_t maxActions = recording ? kMaxRecordedActions : kMaxActions;
    if (list->size() > maxActions) return fail(fmt::format("more than {} entries", maxActions));

    timeline.source_ = Printable(source);
    timeline.actions_.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        try {
            timeline.actions_.push_back(ReadAction((*list)[i]));
        } catch (const EntryError& e) {
            // Entries are numbered from 0, the same number Report prints during playback.
            return fail(fmt::format("entry {}: {}", i, e.what));
        } catch (const json::exception& e) {
            return fail(fmt::format("entry {}: {}", i, Printable(e.what())));
        }
    }
    timeline.Index();
    return timeline;
}

std::optional<InputTimeline> InputTimeline::LoadFile(const std::filesystem::path& file,
                                                     std::string* error) {
    const std::string name = file.string();
    std::string text;
    // Only a recording may be larger than a written timeline; Parse tells them apart.
    if (const FileRead read = ReadRegularFile(file, kMaxRecordingBytes, text);
        read != FileRead::kRead) {
        if (error)
            *error = read == FileRead::kNotRegular ? name + ": not a regular file"
                     : read == FileRead::kTooLarge
                         ? fmt::format("{}: larger than {} bytes", name, kMaxRecordingBytes)
                         : name + ": cannot open the file";
        return std::nullopt;
    }
    return Parse(text, name, error);
}

// Sorts entry numbers rather than the actions themselves, so an action's place in actions_ remains
// its entry number for messages and for file order. Each entry goes into exactly one queue: 2 by
// frame, 1 by real time, 0 by game time, with the frame taking precedence.
void InputTimeline::Index() {
    for (Queue& q : queues_) q.order.clear();
    for (size_t i = 0; i < actions_.size(); ++i)
        queues_[actions_[i].atFrame ? 2 : actions_[i].realTime ? 1 : 0].order.push_back(i);
    // Queues 0 and 1 are both ordered by time, each against its own clock.
    for (int clock = 0; clock < 2; ++clock)
        std::stable_sort(queues_[clock].order.begin(), queues_[clock].order.end(),
                         [&](size_t a, size_t b) { return actions_[a].time < actions_[b].time; });
    std::stable_sort(queues_[2].order.begin(), queues_[2].order.end(),
                     [&](size_t a, size_t b) { return actions_[a].frame < actions_[b].frame; });
    // Room for all entries at once, so collecting due entries in Apply does not allocate in the
    // middle of a frame.
    due_.reserve(actions_.size());
    Rewind();
}

// Moves playback back to the first entries. Axes, keys and presses that earlier entries left set
// are not undone.
void InputTimeline::Rewind() {
    for (Queue& q : queues_) q.next = 0;
    applied_ = 0;
}

// Plays the entries that have come due since the last call. They are first collected from the
// three queues and then run, so the order between queues is settled before the first one acts.
void InputTimeline::Apply(World& world, InputSource& input) {
    if (Finished()) return;
    // Each clock's entries wait sorted by time: only those now due are touched.
    const double now[2] = {world.Clock().time, world.Clock().realTime};
    due_.clear();
    for (int clock = 0; clock < 2; ++clock) {
        Queue& q = queues_[clock];
        // The small tolerance absorbs rounding in a clock that adds up steps: ten steps of 0.1
        // give 0.9999999999999999, which still counts as reaching 1.0. Each queue is sorted, so
        // the loop can stop at its first entry that is not due.
        while (q.next < q.order.size() && now[clock] + 1e-9 >= actions_[q.order[q.next]].time)
            due_.push_back(q.order[q.next++]);
    }
    Queue& byFrame = queues_[2];
    // At or past the frame, not just equal to it: an entry for frame 5 still runs if the first
    // call comes at frame 7.
    while (byFrame.next < byFrame.order.size() &&
           world.Clock().frameCount >= actions_[byFrame.order[byFrame.next]].frame)
        due_.push_back(byFrame.order[byFrame.next++]);
    // Entries due in the same frame run in file order.
    std::sort(due_.begin(), due_.end());
    // If entry 4 is due by game time and entry 2 by real time, 2 runs first. The sort covers this
    // call's entries alone; an entry late in the file with an earlier time has already run in an
    // earlier frame.
    for (const size_t i : due_) {
        // Counts entries that were run, whether or not they found their target.
        ++applied_;
        Run(actions_[i], i, world, input);
    }
}

// Names the file and entry on stderr and returns, so one failed entry does not hold up the rest.
// The length is passed with the text because a string_view need not end in a null character.
void InputTimeline::Report(size_t index, std::string_view what) const {
    std::fprintf(stderr, "input timeline: %s: entry %zu: %.*s\n", source_.c_str(), index,
                 static_cast<int>(what.size()), what.data());
}

SceneObject* InputTimeline::Resolve(const InputAction& a, size_t index, World& world) const {
    // An active object of that path first, as a person would see it.
    SceneObject* o = world.Find(a.path);
    // Falling back to inactive objects lets the caller report that the object is not active
    // instead of claiming it does not exist.
    if (!o) o = FindAny(world, a.path);
    if (!o) Report(index, fmt::format("no object at {}", Quote(a.path)));
    return o;
}

// Plays a press the way a pointer on the screen would make it. UIEvents answers with a
// PressResult, and a failed one is described on stderr under the entry's path.
void InputTimeline::RunThroughScreen(const InputAction& a, size_t index, World& world) const {
    SceneObject* o = Resolve(a, index, world);
    if (!o) return;
    PressResult result;
    switch (a.kind) {
        case InputAction::Kind::Click:
            result = UIEvents::Click(*o);
            break;
        case InputAction::Kind::Hold:
            result = UIEvents::Press(*o);
            break;
        case InputAction::Kind::Release:
            result = UIEvents::Release(*o);
            break;
        // Run sends four kinds here, so what is left is Drag, with point holding its movement.
        default:
            result = UIEvents::Drag(*o, a.point);
            break;
    }
    if (!result) Report(index, result.Describe(Printable(a.path)));
}

// Presses an object by path regardless of what the screen shows at its place. The object still has
// to be active for a click, hold or drag.
void InputTimeline::RunDirect(const InputAction& a, size_t index, World& world) const {
    SceneObject* o = Resolve(a, index, world);
    if (!o) return;
    // Handled ahead of the active check, so an object hidden while it was held can still be let
    // go.
    if (a.kind == InputAction::Kind::Release) {
        if (!UIEvents::ReleaseDirect(*o))
            Report(index, fmt::format("{} is not held", Quote(a.path)));
        return;
    }
    if (!o->ActiveInHierarchy())
        return Report(index, fmt::format("{} is not active", Quote(a.path)));
    if (a.kind == InputAction::Kind::Drag) {
        if (!UIEvents::DragDirect(*o, a.point))
            Report(index, fmt::format("{} is not held", Quote(a.path)));
        return;
    }
    const bool handled =
        a.kind == InputAction::Kind::Click ? UIEvents::ClickDirect(*o) : UIEvents::PressDirect(*o);
    if (!handled)
        Report(index, fmt::format("nothing on or above {} takes pointer events", Quote(a.path)));
}

// The ads drawn over the game are no scene objects: their parts are pressed by path at
// their place on the screen, with the timeline's own pointer.
void InputTimeline::RunOnOverlay(const InputAction& a, size_t index) const {
    PointerInterceptor* overlay = UIEvents::Interceptor();
    const Vector2 screen = UIEvents::ScreenSize();
    std::optional<UIArea> area;
    // area stays empty when no interceptor is installed or it has no such part on the screen; the
    // cases below treat both alike.
    if (overlay) area = overlay->PartArea(a.path, screen);
    const bool down = UIEvents::IsPointerDown(kOverlayPointer);
    switch (a.kind) {
        case InputAction::Kind::Click:
        case InputAction::Kind::Hold:
            if (!area) return Report(index, fmt::format("{} is not shown", Quote(a.path)));
            UIEvents::PointerDown(area->Center(), kOverlayPointer);
            // A click is down and up at the same point within one call. A hold leaves the pointer
            // down until a later release entry.
            if (a.kind == InputAction::Kind::Click)
                UIEvents::PointerUp(area->Center(), kOverlayPointer);
            return;
        case InputAction::Kind::Release:
            if (!down) return Report(index, fmt::format("{} is not held", Quote(a.path)));
            // The part may have gone since it was pressed. The pointer must still go up, so it is
            // then lifted at a point off the screen.
            UIEvents::PointerUp(area ? area->Center() : Vector2{-1, -1}, kOverlayPointer);
            return;
        default:
            Report(index, fmt::format("{} cannot be dragged", Quote(a.path)));
            return;
    }
}

void InputTimeline::Run(const InputAction& a, size_t index, World& world,
                        InputSource& input) const {
    switch (a.kind) {
        case InputAction::Kind::Click:
        case InputAction::Kind::Hold:
        case InputAction::Kind::Release:
        case InputAction::Kind::Drag:
            // Tested before the direct flag, so an overlay path takes this route even when the
            // entry says "direct": true.
            if (a.path.starts_with(kOverlayPrefix)) return RunOnOverlay(a, index);
            if (a.direct) return RunDirect(a, index, world);
            return RunThroughScreen(a, index, world);
        case InputAction::Kind::Axis:
            input.SetAxis(a.axis, a.value);
            return;
        case InputAction::Kind::Key:
            // The sign carries the key's state, as ReadWhat and InputSource's own recording write
            // it: 1 presses, -1 releases, 0 taps.
            if (a.value > 0)
                input.PressKey(a.key);
            else if (a.value < 0)
                input.ReleaseKey(a.key);
            else
                input.TapKey(a.key);
            return;
        case InputAction::Kind::Back:
            // Goes through the source as an ordinary key tap, so an installed recorder hears it as
            // a Key entry.
            input.TapKey(KeyCode::Escape);
            return;
        case InputAction::Kind::PointerDown:
            UIEvents::PointerDown(Scaled(a.point), a.pointer);
            return;
        case InputAction::Kind::PointerMove:
            UIEvents::PointerMove(Scaled(a.point), a.pointer);
            return;
        case InputAction::Kind::PointerUp:
            UIEvents::PointerUp(Scaled(a.point), a.pointer);
            return;
        case InputAction::Kind::PointerDelta:
            // Movement is in pixels as well, so it scales like a point: 10 pixels on a 1000 wide
            // screen become 20 on one 2000 wide.
            input.AddPointerDelta(Scaled(a.point));
            return;
    }
}

// A point taken on another screen lands at the same place relative to the screen.
Vector2 InputTimeline::Scaled(Vector2 point) const {
    // Without a usable recorded size there is nothing to scale by, and the division below would be
    // by zero.
    if (screen_.x <= 0 || screen_.y <= 0) return point;
    const Vector2 now = UIEvents::ScreenSize();
    // On a screen of the same size the point passes through untouched, free of rounding from
    // multiplying and dividing.
    if (now.x == screen_.x && now.y == screen_.y) return point;
    // The axes scale separately: {100, 50} from a 1000 x 500 screen lands at {200, 50} on one of
    // 2000 x 500.
    return {point.x * now.x / screen_.x, point.y * now.y / screen_.y};
}

}  // namespace platform
