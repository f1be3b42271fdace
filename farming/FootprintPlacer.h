#pragma once
// Lays a footprint trail's prints behind a walker: every `Stride` metres walked, the oldest
// print moves to the foot that steps, left and right in turn. The prints are the trail's own,
// reused round, so walking allocates nothing; a print shows from its first step on. A jump
// longer than `MaxStep` (a level start placing the walker) lays nothing.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"
#include "platform/render/SpriteRenderer.h"

class FootprintPlacer : public platform::Component {
    TB_CLASS(FootprintPlacer, platform::Component)

    platform::Handle<platform::SceneObject> Trail;  // the prints' parent, left in the world
    float Stride = 0.5f;                            // metres between prints
    float FootOffset = 0.15f;                       // either foot's distance from the middle
    float MaxStep = 2;                              // a longer move in one frame is a jump

    void Start() override;
    void LateUpdate() override;

    // Prints laid since the start.
    int Laid() const { return laid_; }

private:
    void Lay(platform::Vector3 at);

    std::vector<platform::Handle<platform::SpriteRenderer>> prints_;
    platform::Vector3 last_;      // where the latest print was laid, or the walker's start
    platform::Vector3 previous_;  // the walker's position a frame ago
    int laid_ = 0;
};
