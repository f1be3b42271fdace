/*
 * Keeps the one backend in a function-local static built on first use; installing another destroys
 * the old one, so references from AudioDevice() end there.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/HeadlessAudioBackend.h"

namespace platform {

namespace {
std::unique_ptr<AudioBackend>& Slot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    return backend;
}
}  // namespace

AudioBackend& AudioDevice() {
    return *Slot();
}

void InstallAudioBackend(std::unique_ptr<AudioBackend> backend) {
    Slot() = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

}  // namespace platform
