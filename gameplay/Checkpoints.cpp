/*
 * Exposes the trail's points and completion events by name for reflection.
 */
#include "gameplay/Checkpoints.h"

void Checkpoints::Reflect(platform::ClassBuilder<Checkpoints>& b) {
    b.Field<&Checkpoints::Points>("Points").Field<&Checkpoints::OnComplete>("OnComplete");
}
TB_REGISTER_CLASS(Checkpoints)
