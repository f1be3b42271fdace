#include "farming/BatchTriggerHandler.h"

#include "farming/FarmingHandler.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

void BatchTriggerHandler::Reflect(platform::ClassBuilder<BatchTriggerHandler>&) {}
TB_REGISTER_CLASS(BatchTriggerHandler)

void BatchTriggerHandler::OnTriggerEnter(platform::Collider& other) {
    TriggerHandler::OnTriggerEnter(other);
    platform::SceneObject& batch = other.GameObject();
    // Once per matching tag: a second match finds the batch worked and only keeps the
    // working effect alive.
    for (const std::string& tag : CompareTags) {
        if (!batch.CompareTag(tag)) continue;
        FarmingHandler* farming = FarmingHandler::Instance.Get();
        if (!farming) return;
        farming->CheckBatch(&batch);
    }
}
