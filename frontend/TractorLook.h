#pragma once
// The driven tractor's shape: `Models` holds each tractor's mesh in the vehicle screen's order,
// and enabled, the MeshFilter on this object wears the one confirmed there. Like the paint on
// the shared tractor material, the choice is not stored: it lasts until the app quits, and
// before any choice the first tractor is driven.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

class TractorLook : public platform::Component {
    TB_CLASS(TractorLook, platform::Component)

    std::vector<std::shared_ptr<platform::Mesh>> Models;  // by tractor

    void OnEnable() override;

    static void Choose(int tractor);
    static int Chosen();
};
