/*
 * Registers a component that only holds data; it has no behaviour of its own.
 */
#include "farming/Cow.h"

#include "platform/animation/Animator.h"

void Cow::Reflect(platform::ClassBuilder<Cow>& b) {
    b.Field<&Cow::IKAnim>("IKAnim")
        .Field<&Cow::MilkParticle>("MilkParticle")
        .Field<&Cow::OnComplete>("OnComplete");
}
TB_REGISTER_CLASS(Cow)
