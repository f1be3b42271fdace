#pragma once
// What the bot sees, printed for a person following a run (TILLBROOK_BOT_TRACE=1): the
// screen's elements each time the set of pressable ones changes.

#include <cstdint>
#include <cstdio>

#include "platform/view/ScreenView.h"

namespace bot {

class ScreenTrace {
public:
    explicit ScreenTrace(std::FILE* out) : out_(out) {}
    void Frame(const platform::ScreenView& view);

private:
    std::FILE* out_;
    uint64_t lastHash_ = 0;
};

}  // namespace bot
