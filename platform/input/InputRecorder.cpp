#include "platform/input/InputRecorder.h"

namespace platform {

namespace {
InputRecorder* gRecorder = nullptr;
}

void InputRecorder::Install(InputRecorder* recorder) {
    gRecorder = recorder;
}

InputRecorder* InputRecorder::Installed() {
    return gRecorder;
}

}  // namespace platform
