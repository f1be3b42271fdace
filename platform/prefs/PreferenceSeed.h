#pragma once
// Writes preference values listed in the scene when the component starts, so a development
// or test scene can begin from a chosen save state (coins, unlocked levels, settings). Keys
// that already hold a value are kept unless `Overwrite` is set. Each write is committed at
// once, like every other write to the store.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

struct IntPreference {
    TB_RECORD(IntPreference)
    std::string Key;
    int Value = 0;
};

struct FloatPreference {
    TB_RECORD(FloatPreference)
    std::string Key;
    float Value = 0;
};

struct StringPreference {
    TB_RECORD(StringPreference)
    std::string Key;
    std::string Value;
};

class PreferenceSeed : public Component {
    TB_CLASS(PreferenceSeed, Component)

    std::vector<IntPreference> Ints;
    std::vector<FloatPreference> Floats;
    std::vector<StringPreference> Strings;
    bool Overwrite = false;

    void Start() override;
};

}  // namespace platform
