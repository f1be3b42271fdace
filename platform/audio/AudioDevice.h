#pragma once
// The process-wide audio backend (a service locator): headless until the app installs a
// device. Sources created after an install get voices on the new backend.

#include <memory>

#include "platform/audio/AudioBackend.h"

namespace platform {

AudioBackend& AudioDevice();
// Replaces the backend; null installs a fresh headless one.
void InstallAudioBackend(std::unique_ptr<AudioBackend> backend);

}  // namespace platform
