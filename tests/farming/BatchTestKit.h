#pragma once
// A farm loaded from the batch fixtures (tests/data/farming/batches): physics, scripted
// input, the level flow controller, the HUD fill, the farming controller, batch sets and a
// tractor whose tool trigger works the batches it passes over. Touch parks the tractor so its
// tool sits on a batch, the way driving over it would, and steps the physics.

#include <memory>
#include <string_view>

#include "core/SoundHandler.h"
#include "farming/FarmingBatches.h"
#include "farming/FarmingHandler.h"
#include "platform/core/World.h"
#include "platform/input/InputSource.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/gameplay/EventLog.h"

namespace platform {
class Image;
}

namespace batchtest {

using gameplaytest::kFrame;
using gameplaytest::Logged;
using gameplaytest::RunLog;

class Farm {
public:
    explicit Farm(std::string_view scene = "Batches");
    ~Farm();
    Farm(const Farm&) = delete;
    Farm& operator=(const Farm&) = delete;

    platform::World world;
    std::shared_ptr<platform::ScriptedInput> input;

    // An object by path from a root ("Plain/P0"); fails the test when absent.
    platform::SceneObject* Find(std::string_view path) const;
    template <class T>
    T* Set(std::string_view name) const {
        return Find(name)->GetComponent<T>();
    }
    FarmingHandler& Farming() const { return *FarmingHandler::Instance; }
    platform::Image& Fill() const;
    platform::SceneObject& Tractor() const { return *Find("Tractor"); }
    // The sound player with its effect source and the batch cue.
    SoundHandler* AddSoundPlayer();

    // Puts the tool on `batch` and steps until the physics has seen it there.
    void Touch(platform::SceneObject* batch);
    // Drives the tool off every batch.
    void Park();
    void Frames(int count);
    void Seconds(double seconds);
    double GameTime() const { return world.Clock().time; }

private:
    platform::SceneLibrary library_;
};

}  // namespace batchtest
