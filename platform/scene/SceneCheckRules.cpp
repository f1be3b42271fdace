// The rules classes declare with their fields (ranges, indices, unique lists, tags, layers),
// checked on the values scene data gives.
#include "platform/scene/SceneCheck.h"

#include "platform/scene/JsonExcerpt.h"

namespace platform {

using scene_check::Quote;

namespace {

// std::to_string writes six decimals, so there is a point to stop at and the zeros of 100 survive.
// 0 goes from "0.000000" to "0." and then to "0".
std::string Number(double v) {
    std::string text = std::to_string(v);
    // 100.000000 -> 100, 0.500000 -> 0.5
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// The bounds in words: "0..100", "at least 0", "above 0", "at most 1".
std::string Bounds(const FieldRules& r) {
    // An exclusive minimum does not fit the a..b form and is put into words below: above 0 with a
    // maximum of 1 gives "above 0 and at most 1".
    if (r.hasMin && r.hasMax && !r.minExclusive)
        return "within " + Number(r.min) + ".." + Number(r.max);
    std::string words;
    if (r.hasMin) words = (r.minExclusive ? "above " : "at least ") + Number(r.min);
    if (r.hasMax) words += (words.empty() ? "" : " and ") + std::string("at most ") + Number(r.max);
    return words;
}

// Compares the member that holds the value for this kind. Both values come from one list, so they
// share the kind.
bool SameValue(FieldKind kind, const BlueprintValue& a, const BlueprintValue& b) {
    switch (kind) {
        case FieldKind::Int:
        case FieldKind::Enum:
            return a.i == b.i;
        case FieldKind::Float:
            return a.f == b.f;
        case FieldKind::String:
            return a.s == b.s;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // Two nulls are no repetition: a list may leave several places empty.
            return a.ref.node >= 0 && a.ref.node == b.ref.node &&
                   a.ref.component == b.ref.component;
        // Compares pointers, so two entries repeat when they hold the same loaded object. Empty
        // entries do not count as repeats.
        case FieldKind::AssetRef:
            return a.asset && a.asset == b.asset;
        default:
            return false;  // records, lists and calls are not compared
    }
}

}  // namespace

// Runs on values that Value has already converted. owner is the JSON object holding the field, in
// which an index rule finds its sibling list. For a list field the rules apply to each element,
// and uniqueness to the list as a whole.
void SceneValidator::Run::CheckRules(const FieldInfo& field, const json& j,
                                     const BlueprintValue& value, const json& owner,
                                     const Site& site, const std::string& where) {
    const FieldType& t = *field.type;
    if (t.kind != FieldKind::List) {
        CheckElementRules(field, t, j, value, owner, site, where);
        return;
    }
    // Value sizes items to the JSON array, so the same i names the compiled element and its source
    // text.
    for (size_t i = 0; i < value.items.size() && i < j.size(); ++i)
        CheckElementRules(field, *t.element, j[i], value.items[i], owner, site,
                          where + "[" + std::to_string(i) + "]");
    if (field.rules.unique) CheckUnique(j, value, site, where);
}

// The rules are tested independently, so one value can produce several errors. A rule that does
// not fit the kind of the value is passed over.
void SceneValidator::Run::CheckElementRules(const FieldInfo& field, const FieldType& t,
                                            const json& j, const BlueprintValue& value,
                                            const json& owner, const Site& site,
                                            const std::string& where) {
    const FieldRules& r = field.rules;
    const bool isNumber =
        t.kind == FieldKind::Int || t.kind == FieldKind::Float || t.kind == FieldKind::Enum;
    if (isNumber && (r.hasMin || r.hasMax)) {
        const double v = t.kind == FieldKind::Float ? double(value.f) : double(value.i);
        // With a minimum of 0, the value 0 passes when the bound is inclusive and is too low when
        // it is exclusive. The maximum is inclusive.
        const bool low = r.hasMin && (v < r.min || (r.minExclusive && v == r.min));
        const bool high = r.hasMax && v > r.max;
        if (low || high)
            Error(site.file, site.node, where,
                  "value " + JsonExcerpt(j) + " is out of range: must be " + Bounds(r));
    }
    if (!r.indexInto.empty() && t.kind == FieldKind::Int) {
        auto list = owner.find(r.indexInto);
        // Counts in the JSON, not in the compiled fields, so it does not matter which of the two
        // fields comes first. A sibling that is absent or not an array counts as empty, and then
        // no index is accepted.
        const size_t count = list != owner.end() && list->is_array() ? list->size() : 0;
        // With 3 entries, 0..2 pass and 3 is refused. The message computes count - 1 only for a
        // non-zero count, since the unsigned value would wrap.
        if (value.i < 0 || static_cast<size_t>(value.i) >= count)
            Error(site.file, site.node, where,
                  std::to_string(value.i) + " is not an index into " + r.indexInto +
                      (count == 0 ? ", which is empty"
                                  : " (" + std::to_string(count) + " entries: 0.." +
                                        std::to_string(count - 1) + ")"));
    }
    if (r.tag && t.kind == FieldKind::String) CheckTag(value.s, site.file, site.node, where);
    if (r.layer && t.kind == FieldKind::Int) CheckLayer(value.i, site.file, site.node, where);
}

// Compares each element with the ones before it and stops at the first match. For [a, b, a, a]
// both [2] and [3] are reported, each as first listed at [0].
void SceneValidator::Run::CheckUnique(const json& j, const BlueprintValue& list, const Site& site,
                                      const std::string& where) {
    for (size_t i = 1; i < list.items.size() && i < j.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (SameValue(list.items[i].kind, list.items[i], list.items[k])) {
                Error(
                    site.file, site.node, where + "[" + std::to_string(i) + "]",
                    JsonExcerpt(j[i]) + " is listed twice (first at [" + std::to_string(k) + "])");
                break;
            }
}

// Reads the lists on first need and keeps them, with their errors, in the owner, so later runs do
// not read again. Each run still reports those errors once. They go to errors_ directly, not
// through sink_, which may be a scratch list that is thrown away.
const TagsAndLayers& SceneValidator::Run::Known() {
    if (!owner_.known_) owner_.known_ = TagsAndLayers::Read(owner_.root_, owner_.knownErrors_);
    if (!knownReported_) {
        knownReported_ = true;
        for (const std::string& line : owner_.knownErrors_)
            errors_.push_back({{}, -1, {}, {}, line});
    }
    return *owner_.known_;
}

// Without a list to compare with, any tag passes. Calling Known may itself add the errors of
// reading the list.
void SceneValidator::Run::CheckTag(const std::string& tag, const std::string& file, int node,
                                   const std::string& where) {
    const TagsAndLayers& known = Known();
    if (known.Listed() && !known.KnowsTag(tag))
        Error(file, node, where,
              "unknown tag " + Quote(tag) + " (" + TagsAndLayers::kFile + " lists " +
                  known.TagList() + ")");
}

// Follows CheckTag: layers are compared only when the lists were given.
void SceneValidator::Run::CheckLayer(int layer, const std::string& file, int node,
                                     const std::string& where) {
    const TagsAndLayers& known = Known();
    if (known.Listed() && !known.KnowsLayer(layer))
        Error(file, node, where,
              "unknown layer " + std::to_string(layer) + " (" + TagsAndLayers::kFile + " lists " +
                  known.LayerList() + ")");
}

}  // namespace platform
