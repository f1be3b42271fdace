/*
 * Holds the Probe's shared log and makes both test components known by class name, with the field
 * and methods that data can refer to.
 */
#include "tests/platform/EngineTestKit.h"

namespace enginetest {

// Made at first use and shared by every Probe, so entries stay until they are cleared.
std::vector<std::string>& Probe::Log() {
    static std::vector<std::string> log;
    return log;
}
void Probe::Reflect(platform::ClassBuilder<Probe>& b) {
    b.Field<&Probe::Label>("Label");
}
TB_REGISTER_CLASS(Probe)

void Counter::Tick() {
    ++Calls;
    CallTimes.push_back(platform::Time::GameTime());
}
void Counter::Reflect(platform::ClassBuilder<Counter>& b) {
    b.Method<&Counter::Tick>("Tick")
        .Method<&Counter::TakeInt>("TakeInt")
        .Method<&Counter::TakeFloat>("TakeFloat")
        .Method<&Counter::TakeBool>("TakeBool")
        .Method<&Counter::TakeText>("TakeText")
        .Method<&Counter::TakeObject>("TakeObject")
        .Method<&Counter::Peek>("Peek");
}
TB_REGISTER_CLASS(Counter)

}  // namespace enginetest
