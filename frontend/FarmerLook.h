#pragma once
// One model dressed as any of the nineteen farmers, in the character screen's order: `Bodies`
// holds each character's body (build, clothes, headwear, skin) for the `Body` filter, and
// `Skins` picks each one's arm model from `SkinArms` for the `Arms` filters, so the hands match
// the face. Enabled, it wears the stored character; the character screen shows the browsed one
// with Show().

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

class FarmerLook : public platform::Component {
    TB_CLASS(FarmerLook, platform::Component)

    platform::Handle<platform::MeshFilter> Body;
    std::vector<platform::Handle<platform::MeshFilter>> Arms;
    std::vector<std::shared_ptr<platform::Mesh>> Bodies;  // by character
    std::vector<int> Skins;                               // by character, into SkinArms
    std::vector<std::shared_ptr<platform::Mesh>> SkinArms;

    void OnEnable() override;
    // Puts on the given character's meshes; a character out of range changes nothing, and one
    // without a skin keeps the arms it has.
    void Show(int character);
};
