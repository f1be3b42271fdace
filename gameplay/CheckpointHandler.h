#pragma once
// The checkpoint runner: holds one trail at a time, shows its checkpoints one by one and
// runs the trail's completion events after the last. A checkpoint's own trigger events call
// NextCheckPoint (and hide the point reached).

#include "gameplay/Checkpoints.h"
#include "platform/core/Component.h"

class CheckpointHandler : public platform::Component {
    TB_CLASS(CheckpointHandler, platform::Component)

    static platform::Handle<CheckpointHandler> Instance;

    platform::Handle<Checkpoints> checkpoints;  // the trail in progress
    int currentIndex = -1;                      // the checkpoint shown now

    void Awake() override;

    // Makes `trail` current, hides all its points and shows the first (without a cue).
    void StartCheckpoints(Checkpoints* trail);
    // The point shown now has been reached: cue, then show the next or finish the trail.
    void NextCheckPoint();
    // Hides every point of the current trail without finishing it.
    void ClearCheckpoints();

private:
    void HideAll(const Checkpoints& trail);
};
