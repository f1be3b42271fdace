/*
 * Keeps the chosen tractor index in a file-wide variable, so it belongs to no single component.
 * OnEnable reads it once, so a later Choose reaches an enabled object only when it is enabled
 * again.
 */
#include "frontend/TractorLook.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"

namespace {
int chosenTractor = 0;
}

void TractorLook::Reflect(platform::ClassBuilder<TractorLook>& b) {
    b.Field<&TractorLook::Models>("Models");
}
TB_REGISTER_CLASS(TractorLook)

void TractorLook::Choose(int tractor) {
    chosenTractor = tractor;
}

int TractorLook::Chosen() {
    return chosenTractor;
}

void TractorLook::OnEnable() {
    // A choice the list does not cover keeps the model the scene gave.
    if (chosenTractor < 0 || chosenTractor >= static_cast<int>(Models.size())) return;
    if (auto* filter = GameObject().GetComponent<platform::MeshFilter>())
        filter->Mesh(Models[static_cast<size_t>(chosenTractor)]);
}
