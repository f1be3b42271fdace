/*
 * Compares the walker's ground position with the spot of the latest print each frame, and lays the
 * next print once Stride is reached. Start collects the prints and hides them, and LateUpdate then
 * uses them as a ring. Height is ignored in these distances.
 */
#include "farming/FootprintPlacer.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void FootprintPlacer::Reflect(platform::ClassBuilder<FootprintPlacer>& b) {
    b.Field<&FootprintPlacer::Trail>("Trail")
        .Field<&FootprintPlacer::Stride>("Stride")
        .Field<&FootprintPlacer::FootOffset>("FootOffset")
        .Field<&FootprintPlacer::MaxStep>("MaxStep");
}
TB_REGISTER_CLASS(FootprintPlacer)

namespace {

float Flat(platform::Vector3 a, platform::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

void FootprintPlacer::Start() {
    prints_.clear();
    if (platform::SceneObject* trail = Trail.Get()) {
        std::vector<platform::SpriteRenderer*> found;
        trail->GetComponentsInChildren(found, true);
        for (platform::SpriteRenderer* print : found) {
            print->SetEnabled(false);  // not stepped on yet
            prints_.emplace_back(print);
        }
    }
    last_ = previous_ = GetTransform().Position();
}

void FootprintPlacer::LateUpdate() {
    const platform::Vector3 here = GetTransform().Position();
    // Moving last_ to the landing point makes the distance below zero, so a jump lays nothing and
    // the stride starts over from there.
    if (Flat(here, previous_) > MaxStep) last_ = here;
    previous_ = here;
    if (prints_.empty() || Stride <= 0 || Flat(here, last_) < Stride) return;
    Lay(here);
    last_ = here;
}

void FootprintPlacer::Lay(platform::Vector3 at) {
    // With 4 prints, the fifth step has laid_ at 4 and takes index 0, the oldest one.
    platform::SpriteRenderer* print = prints_[static_cast<size_t>(laid_) % prints_.size()].Get();
    ++laid_;
    if (!print) return;
    const platform::Transform& walker = GetTransform();
    // laid_ has already been raised, so the first step sees 1 and goes to the left.
    const float side = laid_ % 2 == 1 ? -FootOffset : FootOffset;
    platform::Transform& t = print->GetTransform();
    t.Position(at + walker.Right() * side + platform::Vector3{0, 0.02f, 0});
    t.EulerAngles({90, walker.EulerAngles().y, 0});  // flat on the ground, toes ahead
    print->SetEnabled(true);
}
