/*
 * Draws the route by asking the navigation mesh for a path from the player to the target in each
 * Update and copying its corners to the line renderer at one fixed height. Awake has to run first,
 * because it creates the path object that Update dereferences. Target keeps its last lookup and
 * searches the world again when the change counter has moved.
 */
#include "gameplay/LineHandler.h"

#include "gameplay/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/kits/NavigationTarget.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/render/LineRenderer.h"

platform::Handle<LineHandler> LineHandler::instance;

void LineHandler::Reflect(platform::ClassBuilder<LineHandler>& b) {
    b.Field<&LineHandler::onRoadLineRenderer>("onRoadLineRenderer")
        .Field<&LineHandler::onRoadYPosition>("onRoadYPosition")
        .Field<&LineHandler::onRoadLineWidth>("onRoadLineWidth")
        .Field<&LineHandler::wayPoint>("wayPoint")
        .Method<&LineHandler::ToggleLineRenderer>("ToggleLineRenderer");
}
TB_REGISTER_CLASS(LineHandler)

LineHandler::LineHandler() = default;
// Defined here, where NavMeshPath is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
LineHandler::~LineHandler() = default;

void LineHandler::Awake() {
    platform::RegisterSingleInstance(instance, this);
    Drawpath = std::make_unique<platform::NavMeshPath>();
    if (platform::LineRenderer* line = onRoadLineRenderer.Get()) {
        line->StartWidth(onRoadLineWidth);
        line->EndWidth(onRoadLineWidth);
    }
}

void LineHandler::Update() {
    platform::LineRenderer* line = onRoadLineRenderer.Get();
    if (!line) return;

    platform::kits::NavigationTarget* target = Target();
    GameManager* manager = GameManager::Instance.Get();
    platform::SceneObject* player = manager ? manager->CurrentPlayer() : nullptr;
    if (!player || !target) {
        line->GameObject().SetActive(false);
        return;
    }
    line->GameObject().SetActive(true);

    // One path object, emptied for each search: the frame allocates nothing.
    Drawpath->Clear();
    const platform::Vector3 from = player->GetTransform().Position();
    // The search starts at line height, not at the player's own: a player at (3, 7, 4) with
    // onRoadYPosition 0.5 searches from (3, 0.5, 4).
    const platform::Vector3 start{from.x, onRoadYPosition, from.z};
    platform::NavMesh::CalculatePath(start, target->GetTransform().Position(),
                                     platform::NavMesh::AllAreas, *Drawpath);

    const auto corners = Drawpath->Corners();
    // With fewer than two corners there is no segment to draw, so the renderer and wayPoint keep
    // their previous points.
    if (corners.size() >= 2) {
        // The count is set first so that the indices written below lie within it.
        line->PositionCount(static_cast<int>(corners.size()));
        wayPoint.assign(corners.begin(), corners.end());
        for (size_t i = 0; i < corners.size(); ++i)
            line->SetPosition(static_cast<int>(i), {corners[i].x, onRoadYPosition, corners[i].z});
    }
    // A line kept from an earlier path is flattened too.
    const int count = line->PositionCount();
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            platform::Vector3 p = line->GetPosition(i);
            p.y = onRoadYPosition;
            line->SetPosition(i, p);
        }
    }
}

platform::kits::NavigationTarget* LineHandler::Target() {
    using platform::kits::NavigationTarget;
    if (targetChanges_ != NavigationTarget::Changes()) {
        target_ = GetWorld().FindObjectOfType<NavigationTarget>();
        // Stored even when nothing was found, so an empty result is kept as well and the search is
        // not repeated until the counter moves.
        targetChanges_ = NavigationTarget::Changes();
    }
    return target_.Get();
}

// Switches the renderer, while Update switches the renderer's object, so a line toggled off here
// stays off when Update activates the object again.
void LineHandler::ToggleLineRenderer(bool toggle) {
    if (platform::LineRenderer* line = onRoadLineRenderer.Get()) line->SetEnabled(toggle);
}
