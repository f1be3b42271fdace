/*
 * Asks the device once, at start, to stay awake; nothing here withdraws it.
 */
#include "farming/NeverSleepInvoker.h"

#include "platform/device/Device.h"

void NeverSleepInvoker::Reflect(platform::ClassBuilder<NeverSleepInvoker>&) {}
TB_REGISTER_CLASS(NeverSleepInvoker)

void NeverSleepInvoker::Start() {
    platform::Device::NeverSleep(true);
}
