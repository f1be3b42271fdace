#pragma once
// The route line: every frame, a flat line on the ground along the navigation path from
// whatever the player controls to the active navigation target. Hidden while there is no
// target or no player. Keep it on another object than the line renderer, which it hides.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/kits/NavigationTarget.h"

namespace platform {
class LineRenderer;
class NavMeshPath;
}  // namespace platform

class LineHandler : public platform::Component {
    TB_CLASS(LineHandler, platform::Component)

    static platform::Handle<LineHandler> instance;

    platform::Handle<platform::LineRenderer> onRoadLineRenderer;
    float onRoadYPosition = 0;  // every point of the line sits at this height
    float onRoadLineWidth = 5;
    std::unique_ptr<platform::NavMeshPath> Drawpath;  // the path computed last
    std::vector<platform::Vector3> wayPoint;          // the corners drawn last

    LineHandler();
    ~LineHandler() override;

    void Awake() override;
    void Update() override;

    // Switches the drawing of the line (the renderer) on or off.
    void ToggleLineRenderer(bool toggle);

private:
    // The first active navigation target, looked up again only when targets changed.
    platform::kits::NavigationTarget* Target();

    platform::Handle<platform::kits::NavigationTarget> target_;
    uint64_t targetChanges_ = 0;  // NavigationTarget::Changes() when target_ was found
};
