/*
 * Passes pointer events from UIEvents to the one installed recorder as InputAction entries.
 * Install sets the global pointer and registers a static listener, which turns an event into an
 * action and calls Record before returning. The recorder is held by raw pointer, without
 * ownership.
 */
#include "platform/input/InputRecorder.h"

#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

InputRecorder* gRecorder = nullptr;

InputAction::Kind ActionKind(PointerListener::Kind kind) {
    switch (kind) {
        case PointerListener::Kind::Down:
            return InputAction::Kind::PointerDown;
        case PointerListener::Kind::Move:
            return InputAction::Kind::PointerMove;
        case PointerListener::Kind::Up:
            return InputAction::Kind::PointerUp;
        case PointerListener::Kind::Click:
            return InputAction::Kind::Click;
        case PointerListener::Kind::Hold:
            return InputAction::Kind::Hold;
        case PointerListener::Kind::Release:
            return InputAction::Kind::Release;
        case PointerListener::Kind::Drag:
            return InputAction::Kind::Drag;
    }
    // Reached only by a kind without a case above; it gives the function a result on that path.
    return InputAction::Kind::PointerMove;
}

// Hands what UIEvents hears to the installed recorder, as timeline entries.
class PointerToRecorder final : public PointerListener {
public:
    void AtPoint(Kind kind, Vector2 point, int pointer) override {
        if (!gRecorder) return;
        InputAction action;
        action.kind = ActionKind(kind);
        action.point = point;
        action.pointer = pointer;
        gRecorder->Record(action);
    }
    void Direct(Kind kind, const std::string& path, Vector2 delta) override {
        if (!gRecorder) return;
        InputAction action;
        action.kind = ActionKind(kind);
        // Lets replay tell a press by object path from one at a screen point. For a drag, point
        // then carries movement rather than a position.
        action.direct = true;
        action.path = path;
        action.point = delta;
        gRecorder->Record(action);
    }
};

PointerToRecorder gPointerToRecorder;

}  // namespace

void InputRecorder::Install(InputRecorder* recorder) {
    gRecorder = recorder;
    // A null recorder also unregisters the listener, so UIEvents has nobody to call between
    // recordings.
    UIEvents::Listener(recorder ? &gPointerToRecorder : nullptr);
}

InputRecorder* InputRecorder::Installed() {
    return gRecorder;
}

}  // namespace platform
