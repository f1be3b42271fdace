#pragma once
// Small test components and a stepping helper shared by the engine tests.

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace enginetest {

// Records every hook it receives, in order, into a shared log.
class Probe : public platform::Component {
    TB_CLASS(Probe, platform::Component)
    std::string Label;
    static std::vector<std::string>& Log();
    void Awake() override { Log().push_back(Label + ".Awake"); }
    void OnEnable() override { Log().push_back(Label + ".OnEnable"); }
    void OnDisable() override { Log().push_back(Label + ".OnDisable"); }
    void Start() override { Log().push_back(Label + ".Start"); }
    void Update() override { Log().push_back(Label + ".Update"); }
    void OnDestroy() override { Log().push_back(Label + ".OnDestroy"); }
};

// A component whose methods callback lists and scheduled calls can reach.
class Counter : public platform::Component {
    TB_CLASS(Counter, platform::Component)
    int Calls = 0;
    int LastInt = 0;
    float LastFloat = 0;
    bool LastBool = false;
    std::string LastText;
    platform::Handle<platform::SceneObject> LastObject;
    std::vector<double> CallTimes;
    void Tick();
    void TakeInt(int v) { LastInt = v; }
    void TakeFloat(float v) { LastFloat = v; }
    void TakeBool(bool v) { LastBool = v; }
    void TakeText(const std::string& v) { LastText = v; }
    void TakeObject(platform::SceneObject* v) { LastObject = v; }
    // A const method may be bound too.
    void Peek() const { ++Peeks; }
    mutable int Peeks = 0;
};

inline void StepFrames(platform::World& world, int frames, double frameTime = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) world.Step(frameTime);
}

}  // namespace enginetest
