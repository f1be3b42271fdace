/*
 * Runs input once per frame through a single static InputSystem that the world calls at the start
 * and end of a frame. InstallInput fills it with a source and timeline and shares that source with
 * Input.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

class InputSystem final : public FrameSystem {
public:
    std::shared_ptr<InputSource> source;
    std::shared_ptr<InputTimeline> timeline;

    void BeginFrame(World& world) override {
        if (!source) return;
        source->Poll(world);
        // Applied after Poll so that, on the same axis, the timeline's value replaces the
        // device's.
        if (timeline) timeline->Apply(world, *source);
    }
    void EndFrame(World&) override {
        if (source) source->EndFrame();
        UIEvents::EndFrame();
    }
};

InputSystem& System() {
    static InputSystem system;
    return system;
}

}  // namespace

void InstallInput(World& world, std::shared_ptr<InputSource> source,
                  std::shared_ptr<InputTimeline> timeline) {
    InputSystem& system = System();
    // The same static object is added again below, so an earlier registration has to go first.
    world.RemoveSystem(&system);
    system.source = source ? std::move(source) : std::make_shared<ScriptedInput>();
    system.timeline = std::move(timeline);
    Input::Reset();
    Input::Source(system.source);
    UIEvents::Reset();
    world.AddSystem(&system);
}

}  // namespace platform
