#include "farming/WoodPiece.h"

#include "platform/core/SceneObject.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Rigidbody.h"

void WoodPiece::Reflect(platform::ClassBuilder<WoodPiece>& b) {
    b.Field<&WoodPiece::upForce>("upForce").Field<&WoodPiece::sideForce>("sideForce");
}
TB_REGISTER_CLASS(WoodPiece)

void WoodPiece::FindBody() {
    rb = GameObject().GetComponent<platform::Rigidbody>();
}

void WoodPiece::Start() {
    FindBody();
}

void WoodPiece::OnEnable() {
    // A fresh copy is enabled before its first frame: the body is looked up here then.
    if (!rb) FindBody();
    if (platform::Rigidbody* body = rb.Get())
        body->AddForce(platform::Vector3::Up() * upForce + platform::Vector3::Right() * sideForce);
}
