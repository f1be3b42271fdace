#pragma once
// The trigger volume on a tool (plough, seeder, sprayer, reaper, baler): runs its enter
// events like any trigger, then reports each touched object carrying one of its tags to the
// farming controller as a batch.

#include "gameplay/TriggerHandler.h"

class BatchTriggerHandler : public TriggerHandler {
    TB_CLASS(BatchTriggerHandler, TriggerHandler)

    void OnTriggerEnter(platform::Collider& other) override;
};
