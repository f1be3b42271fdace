#pragma once
// A component that can get ready, when its level starts, for a call the level's steps will
// make of it later (building ahead what that call would build in play).

#include "platform/core/ClassInfo.h"

namespace platform {
class SceneObject;
}

class PreparesCalls {
public:
    // `method` with `arg` is bound somewhere in the level's steps; it may never be made.
    virtual void PrepareCall(const platform::MethodInfo& method, const platform::CallArg& arg) = 0;

    // Offers every call bound in the steps and start events of the level under `content`
    // (inactive objects included) to the targets that take them.
    static void PrepareLevel(platform::SceneObject& content);

protected:
    ~PreparesCalls() = default;
};
