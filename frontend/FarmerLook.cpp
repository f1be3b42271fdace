/*
 * Swaps meshes on filters that already exist instead of building a model. Enabling the component
 * passes the stored character to Show(), which sets the body mesh and then gives the arm filters
 * one shared skin mesh.
 */
#include "frontend/FarmerLook.h"

#include "core/StaticVariables.h"

void FarmerLook::Reflect(platform::ClassBuilder<FarmerLook>& b) {
    b.Field<&FarmerLook::Body>("Body")
        .Field<&FarmerLook::Arms>("Arms")
        .Field<&FarmerLook::Bodies>("Bodies")
        .Field<&FarmerLook::Skins>("Skins")
        .Field<&FarmerLook::SkinArms>("SkinArms");
}
TB_REGISTER_CLASS(FarmerLook)

void FarmerLook::OnEnable() {
    Show(StaticVariables::CurrentPlayer());
}

void FarmerLook::Show(int character) {
    if (character < 0 || character >= static_cast<int>(Bodies.size())) return;
    const auto index = static_cast<size_t>(character);
    if (platform::MeshFilter* body = Body.Get()) body->Mesh(Bodies[index]);
    // With Skins {0, 2} and three SkinArms, character 1 puts SkinArms[2] on the arms.
    if (index >= Skins.size() || Skins[index] < 0 ||
        Skins[index] >= static_cast<int>(SkinArms.size()))
        return;
    for (const auto& arm : Arms)
        if (platform::MeshFilter* filter = arm.Get())
            filter->Mesh(SkinArms[static_cast<size_t>(Skins[index])]);
}
