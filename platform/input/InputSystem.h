#pragma once
// The per-frame input system. InstallInput puts `source` behind the Input facade (a fresh
// ScriptedInput when null) and adds the system to the world's frame: at the start of each
// frame it polls the source and applies the timeline's due actions; at the end it clears
// this frame's key presses, pointer movement and UI drag movement. Installing again (a new
// world, another source) replaces the earlier install and starts from rest: no control
// held, no UI press. One world steps the input at a time.

#include <memory>

#include "platform/input/InputSource.h"
#include "platform/input/InputTimeline.h"

namespace platform {

class World;

void InstallInput(World& world, std::shared_ptr<InputSource> source = nullptr,
                  std::shared_ptr<InputTimeline> timeline = nullptr);

}  // namespace platform
