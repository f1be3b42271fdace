/*
 * Gives each object a table slot and a generation while it lives, and frees the slot for reuse on
 * destruction.
 */
#include "platform/core/Object.h"

namespace platform {

std::vector<uint32_t>& ObjectRegistry::FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

Object::Object() {
    auto& table = ObjectRegistry::Table();
    auto& free = ObjectRegistry::FreeSlots();
    if (free.empty()) {
        slot_ = static_cast<uint32_t>(table.size());
        table.push_back({});
    } else {
        slot_ = free.back();
        free.pop_back();
    }
    table[slot_].object = this;
    generation_ = table[slot_].generation;
}

// Raising the generation makes old handles fail: one holding slot 3, generation 1 no longer
// matches once the slot is at 2.
Object::~Object() {
    auto& entry = ObjectRegistry::Table()[slot_];
    entry.object = nullptr;
    if (++entry.generation == 0) entry.generation = 1;  // 0 marks an empty handle
    ObjectRegistry::FreeSlots().push_back(slot_);
}

}  // namespace platform
