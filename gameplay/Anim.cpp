/*
 * Registers an animation sequence's fields and its one method by name, and passes that method's
 * call to the sequencer, which holds the position; without a sequencer nothing happens.
 */
#include "gameplay/Anim.h"

#include "gameplay/AnimHandler.h"

void Anim::Reflect(platform::ClassBuilder<Anim>& b) {
    b.Field<&Anim::Enabled>("Enabled")
        .Field<&Anim::ParentObject>("ParentObject")
        .Field<&Anim::EnabledTasks>("EnabledTasks")
        .Field<&Anim::OnDisabledTasks>("OnDisabledTasks")
        .Field<&Anim::OnSkipTasks>("OnSkipTasks")
        .Method<&Anim::DoWork>("DoWork");
}
TB_REGISTER_CLASS(Anim)

void Anim::DoWork() {
    if (AnimHandler* sequencer = AnimHandler::Instance.Get()) sequencer->DoAnimWork();
}
