#pragma once
// Identity of everything a weak handle can point at: scene objects and components.
// Each live object owns a slot in a process-wide table; a handle is (slot, generation)
// and reads as absent as soon as the slot's generation moves on.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class ClassInfo;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return generation_; }
    // The reflected class: fields the scene data may set and methods callback lists may bind.
    virtual const ClassInfo& Class() const = 0;

private:
    uint32_t slot_;
    uint32_t generation_;
};

// The slot table. Slots are reused; a reused slot carries a new generation.
class ObjectRegistry {
public:
    // Live object in the slot if the generation still matches, else null. O(1), no allocation.
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        auto& table = Table();
        if (slot >= table.size()) return nullptr;
        const Entry& e = table[slot];
        return e.generation == generation ? e.object : nullptr;
    }

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Inline: every handle's look-up goes through it.
    static std::vector<Entry>& Table() {
        static std::vector<Entry> table;
        return table;
    }
    static std::vector<uint32_t>& FreeSlots();
};

}  // namespace platform
