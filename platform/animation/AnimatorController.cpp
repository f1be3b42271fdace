/*
 * Builds an animator controller from JSON text: first the parameters, then the states with their
 * events and tracks, then the transitions. That order matters because a transition refers to
 * states and parameters by name, and the names are turned into list indexes as it is read. The
 * Read functions fill their output in place through one shared Reader, and the first problem ends
 * the load with a null result and a message. SampleKeys works on the finished key lists and
 * depends on the time order checked while they were read. A static initialiser registers LoadFile
 * with the asset database, which gives files a route to Parse.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/BoundedJson.h"

namespace platform {

namespace {

using json = nlohmann::json;

// The spellings accepted in a condition's "mode" field. A new mode needs a row here, a place in
// the type check in Parse, and its name in the error text there, which is written out by hand.
constexpr std::array<std::pair<std::string_view, ConditionMode>, 6> kModes = {{
    {"if", ConditionMode::If},
    {"ifNot", ConditionMode::IfNot},
    {"equals", ConditionMode::Equals},
    {"notEquals", ConditionMode::NotEquals},
    {"greater", ConditionMode::Greater},
    {"less", ConditionMode::Less},
}};

// Each reader returns false with `error` naming the place ("states[1].length: ...").
struct Reader {
    // Refers to the string the caller gave to Parse, so a message from a deeply nested list needs
    // no passing back. The readers leave it untouched on success.
    std::string& error;

    // The constant false lets a reader report and leave in one return statement. Parse returns a
    // pointer, so it calls this and then returns null itself.
    bool Fail(const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    }
    // Run this before the other readers on the same value: on something that is not an object,
    // contains() answers false, and the optional fields would simply look absent. Refusing unknown
    // keys turns a misspelt optional field into an error instead of a silent default.
    bool Keys(const json& j, const std::string& where,
              std::initializer_list<std::string_view> allowed) {
        if (!j.is_object()) return Fail(where, "expected an object");
        for (const auto& [key, value] : j.items())
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                return Fail(where, "unknown key \"" + key + "\"");
        return true;
    }
    // An absent optional text leaves the output as it was, while an empty one in the file is an
    // error. A caller that starts with an empty string can therefore take empty afterwards to mean
    // absent.
    bool Text(const json& j, const char* key, const std::string& where, std::string& out,
              bool required) {
        // The contains() test has to come first, because operator[] on a const json must not be
        // given a key that is missing.
        if (!j.contains(key)) return required ? Fail(where + "." + key, "missing") : true;
        if (!j[key].is_string() || j[key].get<std::string>().empty())
            return Fail(where + "." + key, "expected a non-empty text");
        out = j[key].get<std::string>();
        return true;
    }
    // An absent number succeeds and keeps what the output already holds, so the defaults of the
    // struct being filled apply. Callers that need the number to be present test for the key
    // themselves.
    bool Number(const json& j, const char* key, const std::string& where, float& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number()) return Fail(where + "." + key, "expected a number");
        out = j[key].get<float>();
        return true;
    }
    bool Flag(const json& j, const char* key, const std::string& where, bool& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_boolean()) return Fail(where + "." + key, "expected true or false");
        out = j[key].get<bool>();
        return true;
    }
    // Hands out a pointer instead of a copy. It points into the parsed document, or to a shared
    // empty array when the key is absent, so callers can loop without a null check but must not
    // outlive the document. The prefix is joined to the key without a dot: nested callers pass one
    // ending in a dot, the top level passes an empty prefix.
    bool List(const json& j, const char* key, const std::string& where, const json*& out) {
        static const json empty = json::array();
        out = &empty;
        if (!j.contains(key)) return true;
        if (!j[key].is_array()) return Fail(where + key, "expected a list");
        out = &j[key];
        return true;
    }
};

bool ReadParameter(Reader& r, const json& j, const std::string& where, AnimatorParameter& p) {
    if (!r.Keys(j, where, {"name", "type", "default"})) return false;
    std::string type;
    if (!r.Text(j, "name", where, p.name, true) || !r.Text(j, "type", where, type, true))
        return false;
    // Stays null when no default is written, and the parameter then keeps the initial value of its
    // own struct. The type is settled first because it decides which member of the value is filled
    // and which JSON kinds are accepted: 1 is good for an int or a float, 1.0 only for a float.
    const json* d = j.contains("default") ? &j["default"] : nullptr;
    if (type == "bool") {
        p.type = AnimatorParameterType::Bool;
        if (d && !d->is_boolean()) return r.Fail(where + ".default", "expected true or false");
        if (d) p.defaultValue.b = d->get<bool>();
    } else if (type == "int") {
        p.type = AnimatorParameterType::Int;
        if (d && !d->is_number_integer()) return r.Fail(where + ".default", "expected an integer");
        if (d) p.defaultValue.i = d->get<int>();
    } else if (type == "float") {
        p.type = AnimatorParameterType::Float;
        if (d && !d->is_number()) return r.Fail(where + ".default", "expected a number");
        if (d) p.defaultValue.f = d->get<float>();
    } else {
        return r.Fail(where + ".type", "expected bool, int or float, got \"" + type + "\"");
    }
    return true;
}

// Needs the state's final length, since it bounds the event time. Both ends are allowed: in a clip
// of length 2, times 0 and 2 pass and 2.5 is refused.
bool ReadEvent(Reader& r, const json& j, const std::string& where, float length,
               AnimationEvent& e) {
    if (!r.Keys(j, where, {"time", "method", "arg"})) return false;
    if (!j.contains("time")) return r.Fail(where + ".time", "missing");
    if (!r.Number(j, "time", where, e.time) || !r.Text(j, "method", where, e.method, true))
        return false;
    if (e.time < 0 || e.time > length)
        return r.Fail(where + ".time", "outside the clip (0.." + std::to_string(length) + ")");
    if (j.contains("arg")) {
        const json& a = j["arg"];
        // The integer test must precede the general number test, which is true for integers too.
        // Written as 2 the argument is stored as an int, written as 2.0 as a float.
        if (a.is_boolean())
            e.arg = a.get<bool>();
        else if (a.is_number_integer())
            e.arg = a.get<int>();
        else if (a.is_number())
            e.arg = a.get<float>();
        else if (a.is_string())
            e.arg = a.get<std::string>();
        else
            return r.Fail(where + ".arg", "expected an int, a float, a bool or a text");
    }
    return true;
}

// Appends the keys of one list, each a row of time, x, y, z. An absent list adds nothing and
// succeeds; ReadTrack decides whether that is acceptable.
bool ReadKeys(Reader& r, const json& tj, const char* key, const std::string& where, float length,
              std::vector<TrackKey>& out) {
    const json* keys = nullptr;
    if (!r.List(tj, key, where + ".", keys)) return false;
    for (size_t i = 0; i < keys->size(); ++i) {
        const std::string kw = where + "." + key + "[" + std::to_string(i) + "]";
        const json& k = (*keys)[i];
        if (!k.is_array() || k.size() != 4 ||
            !std::all_of(k.begin(), k.end(), [](const json& v) { return v.is_number(); }))
            return r.Fail(kw, "expected [time, x, y, z]");
        TrackKey key{k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}};
        if (key.time < 0 || key.time > length)
            return r.Fail(kw, "time outside the clip (0.." + std::to_string(length) + ")");
        // Times may repeat but not go back, which SampleKeys needs for its forward search. Two
        // keys at the same time make a jump: with times 0, 1, 1, 2, sampling at 1 gives the first
        // key at 1, and just after it the blend starts from the second.
        if (!out.empty() && key.time < out.back().time)
            return r.Fail(kw, "time before the key ahead of it");
        out.push_back(key);
    }
    return true;
}

bool ReadTrack(Reader& r, const json& j, const std::string& where, float length,
               std::vector<std::string>& targets, AnimationTrack& t) {
    if (!r.Keys(j, where, {"target", "rotations", "positions"})) return false;
    std::string target;
    if (!r.Text(j, "target", where, target, true) ||
        !ReadKeys(r, j, "rotations", where, length, t.rotations) ||
        !ReadKeys(r, j, "positions", where, length, t.positions))
        return false;
    if (t.rotations.empty() && t.positions.empty())
        return r.Fail(where, "a track needs rotations or positions");
    // Target names are kept once for the whole controller, and a track stores the index. For a new
    // name the search ends at the end of the list, so the index equals the old size, exactly where
    // the push then puts it: with two names known, a third gets 2. The index must be taken before
    // the push, which can invalidate the iterator.
    auto found = std::find(targets.begin(), targets.end(), target);
    t.target = int(found - targets.begin());
    if (found == targets.end()) targets.push_back(target);
    return true;
}

// Fills one state and adds any new track targets to the list shared by all states. Name, length
// and the other plain fields are read and checked first because events and keys are measured
// against the length.
bool ReadState(Reader& r, const json& j, const std::string& where,
               std::vector<std::string>& targets, AnimatorState& s) {
    if (!r.Keys(j, where, {"name", "clip", "length", "loop", "speed", "events", "tracks"}))
        return false;
    if (!r.Text(j, "name", where, s.name, true) || !r.Text(j, "clip", where, s.clip, false) ||
        !r.Number(j, "length", where, s.length) || !r.Flag(j, "loop", where, s.loop) ||
        !r.Number(j, "speed", where, s.speed))
        return false;
    if (s.clip.empty()) s.clip = s.name;
    // Also covers a missing length, as whatever default the state holds must pass the same test. A
    // speed of 0 is accepted below, a length of 0 is not.
    if (!(s.length > 0)) return r.Fail(where + ".length", "must be above 0");
    if (s.speed < 0) return r.Fail(where + ".speed", "must not be negative");
    const json* events = nullptr;
    if (!r.List(j, "events", where + ".", events)) return false;
    for (size_t i = 0; i < events->size(); ++i) {
        s.events.emplace_back();
        if (!ReadEvent(r, (*events)[i], where + ".events[" + std::to_string(i) + "]", s.length,
                       s.events.back()))
            return false;
    }
    // Sorting waits until the whole list is read, so the indexes in error messages match the file.
    // The stable sort keeps events with equal times in the order they were written.
    std::stable_sort(
        s.events.begin(), s.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    const json* tracks = nullptr;
    if (!r.List(j, "tracks", where + ".", tracks)) return false;
    for (size_t i = 0; i < tracks->size(); ++i) {
        s.tracks.emplace_back();
        const std::string tw = where + ".tracks[" + std::to_string(i) + "]";
        if (!ReadTrack(r, (*tracks)[i], tw, s.length, targets, s.tracks.back())) return false;
        // Compares the new track with those before it, not with itself. A target may have one
        // track per state, holding both rotations and positions; other states may use the same
        // target again.
        for (size_t k = 0; k + 1 < s.tracks.size(); ++k)
            if (s.tracks[k].target == s.tracks.back().target)
                return r.Fail(tw + ".target", "\"" + targets[size_t(s.tracks.back().target)] +
                                                  "\" has a track already");
    }
    return true;
}

}  // namespace

// Linear interpolation between the two keys around the time, holding the first value before the
// list and the last value after it. The keys must be in time order. An empty list is a normal
// case, since a track may have only rotations or only positions, and gives a default-constructed
// vector.
Vector3 SampleKeys(const std::vector<TrackKey>& keys, float time) {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const TrackKey& b = keys[i];
        if (time > b.time) continue;
        const TrackKey& a = keys[i - 1];
        const float span = b.time - a.time;
        // Earlier keys have been passed, so the time lies after a and no later than b. With keys
        // at 1 and 3, time 1.5 gives 0.5 / 2 = 0.25, a quarter of the way from a to b. The span
        // test keeps a zero out of the division.
        const float f = span > 0 ? (time - a.time) / span : 1.0f;
        return a.value + (b.value - a.value) * f;
    }
    return keys.back().value;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              std::string& error) {
    json j;
    if (JsonError parse; !ParseDataFile(text, j, parse)) {
        error = "json: " + parse.Message();
        return nullptr;
    }
    Reader r{error};
    if (!r.Keys(j, "controller", {"parameters", "defaultState", "states", "transitions"}))
        return nullptr;
    // Each failure below drops this half-filled object, so a caller receives either a complete
    // controller or null.
    std::shared_ptr<AnimatorController> c(new AnimatorController());

    const json* list = nullptr;
    if (!r.List(j, "parameters", "", list)) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string where = "parameters[" + std::to_string(i) + "]";
        c->parameters_.emplace_back();
        if (!ReadParameter(r, (*list)[i], where, c->parameters_.back())) return nullptr;
        // The lookup returns the first match, so a repeated name finds the earlier entry: a second
        // use at index 3 of a name first given at 1 returns 1, not 3. States are checked the same
        // way.
        if (c->FindParameter(c->parameters_.back().name) != int(i)) {
            r.Fail(where + ".name", "\"" + c->parameters_.back().name + "\" given twice");
            return nullptr;
        }
    }

    if (!r.List(j, "states", "", list)) return nullptr;
    if (list->empty()) {
        r.Fail("states", "a controller needs at least one state");
        return nullptr;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string where = "states[" + std::to_string(i) + "]";
        c->states_.emplace_back();
        if (!ReadState(r, (*list)[i], where, c->trackTargets_, c->states_.back())) return nullptr;
        if (c->FindState(c->states_.back().name) != int(i)) {
            r.Fail(where + ".name", "\"" + c->states_.back().name + "\" given twice");
            return nullptr;
        }
    }

    // Read after the states so the name can be resolved. When the field is absent, the controller
    // keeps its initial default index.
    std::string defaultState;
    if (!r.Text(j, "defaultState", "controller", defaultState, false)) return nullptr;
    if (!defaultState.empty()) {
        c->defaultState_ = c->FindState(defaultState);
        if (c->defaultState_ < 0) {
            r.Fail("defaultState", "no state \"" + defaultState + "\"");
            return nullptr;
        }
    }

    if (!r.List(j, "transitions", "", list)) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string where = "transitions[" + std::to_string(i) + "]";
        const json& tj = (*list)[i];
        if (!r.Keys(tj, where, {"from", "to", "conditions", "exitTime"})) return nullptr;
        AnimatorTransition t;
        std::string from, to;
        if (!r.Text(tj, "from", where, from, true) || !r.Text(tj, "to", where, to, true) ||
            !r.Number(tj, "exitTime", where, t.exitTime))
            return nullptr;
        // The wildcard is stored as -1, which is also what a failed lookup returns, so the check
        // below has to look at the name again to tell them apart. Only "from" has the wildcard;
        // "to" must name a state.
        t.from = from == "any" ? -1 : c->FindState(from);
        t.to = c->FindState(to);
        if (from != "any" && t.from < 0) {
            r.Fail(where + ".from", "no state \"" + from + "\"");
            return nullptr;
        }
        if (t.to < 0) {
            r.Fail(where + ".to", "no state \"" + to + "\"");
            return nullptr;
        }
        // The key is tested because a negative value is how the code below recognises a transition
        // without an exit time. Only a value written in the file is refused here, not the one left
        // in place by default.
        if (tj.contains("exitTime") && t.exitTime < 0) {
            r.Fail(where + ".exitTime", "must not be negative");
            return nullptr;
        }
        const json* conditions = nullptr;
        if (!r.List(tj, "conditions", where + ".", conditions)) return nullptr;
        for (size_t k = 0; k < conditions->size(); ++k) {
            const std::string cw = where + ".conditions[" + std::to_string(k) + "]";
            const json& cj = (*conditions)[k];
            if (!r.Keys(cj, cw, {"parameter", "mode", "value"})) return nullptr;
            std::string param, mode;
            AnimatorCondition cond;
            if (!r.Text(cj, "parameter", cw, param, true) || !r.Text(cj, "mode", cw, mode, true) ||
                !r.Number(cj, "value", cw, cond.threshold))
                return nullptr;
            cond.parameter = c->FindParameter(param);
            if (cond.parameter < 0) {
                r.Fail(cw + ".parameter", "no parameter \"" + param + "\"");
                return nullptr;
            }
            auto m = std::find_if(kModes.begin(), kModes.end(),
                                  [&](const auto& e) { return e.first == mode; });
            if (m == kModes.end()) {
                r.Fail(cw + ".mode", "expected if, ifNot, equals, notEquals, greater or less");
                return nullptr;
            }
            cond.mode = m->second;
            const AnimatorParameterType type = c->parameters_[size_t(cond.parameter)].type;
            const bool isBoolMode =
                cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
            const bool isEqualMode =
                cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEquals;
            // The first test ties if and ifNot to bool parameters in both directions: "if" on an
            // int fails, and so does "greater" on a bool. The second limits equals and notEquals
            // to ints, so "equals" on a float fails. What remains is greater and less, which fit
            // both int and float.
            if (isBoolMode != (type == AnimatorParameterType::Bool) ||
                (isEqualMode && type != AnimatorParameterType::Int)) {
                r.Fail(cw + ".mode", "\"" + mode + "\" does not fit the " +
                                         (type == AnimatorParameterType::Bool  ? "bool"
                                          : type == AnimatorParameterType::Int ? "int"
                                                                               : "float") +
                                         " parameter \"" + param + "\"");
                return nullptr;
            }
            // The comparing modes need a number to compare with. For if and ifNot the value may be
            // left out, though one that is given must still be a number.
            if (!isBoolMode && !cj.contains("value")) {
                r.Fail(cw + ".value", "missing");
                return nullptr;
            }
            t.conditions.push_back(cond);
        }
        // Either one is enough. An exitTime of 0 counts as given, so such a transition may have no
        // conditions.
        if (t.conditions.empty() && t.exitTime < 0) {
            r.Fail(where, "a transition needs a condition or an exitTime");
            return nullptr;
        }
        c->transitions_.push_back(std::move(t));
    }
    return c;
}

// The read is capped at the asset database's file size limit. The error holds either the reading
// problem or Parse's message, without the file's path being added here.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                                 std::string& error) {
    std::string text;
    if (const FileRead read = ReadRegularFile(file, AssetDatabase::kMaxFileBytes, text);
        read != FileRead::kRead) {
        error = FileReadProblem(read, AssetDatabase::kMaxFileBytes);
        return nullptr;
    }
    return Parse(text, error);
}

// Exact, case-sensitive search giving the first match or -1. Parse relies on both results, for
// finding duplicates and for unknown names. The index is the position in the file's list.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

namespace {
// Initialising this constant runs the registration during static initialisation, with no call
// needed elsewhere; the value itself is just something to initialise. The lambda states its return
// type because LoadFile gives a pointer to the controller, which has to be converted to the base
// Asset pointer.
const bool registered = [] {
    AssetDatabase::Instance().RegisterLoader(
        AnimatorController::StaticKind,
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
            return AnimatorController::LoadFile(file, error);
        });
    return true;
}();
}  // namespace

}  // namespace platform
