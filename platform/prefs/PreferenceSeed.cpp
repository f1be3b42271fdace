/*
 * Writes a scene's listed starting preferences into the process-wide store when the component
 * starts. Ints go first, then floats, then strings, each entry checked against the store just
 * before it is written. Unless Overwrite is set, keys already present keep their values.
 */
#include "platform/prefs/PreferenceSeed.h"

#include "platform/prefs/Preferences.h"

namespace platform {

void IntPreference::Reflect(RecordBuilder<IntPreference>& b) {
    b.Field<&IntPreference::Key>("Key").Field<&IntPreference::Value>("Value");
}
void FloatPreference::Reflect(RecordBuilder<FloatPreference>& b) {
    b.Field<&FloatPreference::Key>("Key").Field<&FloatPreference::Value>("Value");
}
void StringPreference::Reflect(RecordBuilder<StringPreference>& b) {
    b.Field<&StringPreference::Key>("Key").Field<&StringPreference::Value>("Value");
}

void PreferenceSeed::Reflect(ClassBuilder<PreferenceSeed>& b) {
    b.Field<&PreferenceSeed::Ints>("Ints")
        .Field<&PreferenceSeed::Floats>("Floats")
        .Field<&PreferenceSeed::Strings>("Strings")
        .Field<&PreferenceSeed::Overwrite>("Overwrite");
}
TB_REGISTER_CLASS(PreferenceSeed)

void PreferenceSeed::Start() {
    PreferenceStore& store = Preferences();
    // Earlier entries count as present too: with "a" listed as 1 and then 2, the store ends with
    // 1, or with 2 when Overwrite is set.
    auto keep = [&](const std::string& key) { return !Overwrite && store.HasKey(key); };
    for (const auto& p : Ints)
        if (!keep(p.Key)) store.SetInt(p.Key, p.Value);
    for (const auto& p : Floats)
        if (!keep(p.Key)) store.SetFloat(p.Key, p.Value);
    for (const auto& p : Strings)
        if (!keep(p.Key)) store.SetString(p.Key, p.Value);
}

}  // namespace platform
