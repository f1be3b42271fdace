#pragma once
// Key queries of the touch-control kit.

namespace platform::kits {

class TouchInput {
public:
    // The device back key (Escape) went down this frame.
    static bool BackKeyDown();
};

}  // namespace platform::kits
