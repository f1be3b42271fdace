/*
 * Answers the back-key query straight from Input, keeping no state.
 */
#include "platform/kits/TouchInput.h"

#include "platform/input/Input.h"

namespace platform::kits {

bool TouchInput::BackKeyDown() {
    return Input::GetKeyDown(KeyCode::Escape);
}

}  // namespace platform::kits
