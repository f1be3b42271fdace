/*
 * Simulates particles in one flat vector, advanced once per Update: the living are aged and moved
 * first, then new ones are emitted into the room the dead have left. Play, Stop and Clear act on
 * this system and then walk the active children, calling only the single-system step on each, so
 * no subtree is walked twice. Emission is driven by playing_, time_ and a fractional emitDebt_;
 * ageing ignores playing_, which is why particles outlive a stop.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

constexpr int kParticleCap = 100000;
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;

// Calls `f` on every particle system in the active children of `object`, depth-first.
template <class F>
void ForEachInChildren(const SceneObject& object, F&& f) {
    // Visits children only, never `object` itself, so callers handle their own system first. An
    // inactive child is skipped together with everything below it.
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject& child = *object.Child(i);
        if (!child.ActiveInHierarchy()) continue;
        for (const auto& c : child.Components())
            if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) f(*ps);
        ForEachInChildren(child, f);
    }
}

}  // namespace

void ParticleSystem::Reflect(ClassBuilder<ParticleSystem>& b) {
    b.Field<&ParticleSystem::playOnAwake>("playOnAwake")
        .Field<&ParticleSystem::loop>("loop")
        .Field<&ParticleSystem::duration>("duration")
        .Field<&ParticleSystem::emissionRate>("emissionRate")
        .Field<&ParticleSystem::maxParticles>("maxParticles")
        .Field<&ParticleSystem::startLifetime>("startLifetime")
        .Field<&ParticleSystem::startSpeed>("startSpeed")
        .Field<&ParticleSystem::startSize>("startSize")
        .Field<&ParticleSystem::startColor>("startColor")
        .Field<&ParticleSystem::spreadAngle>("spreadAngle")
        .Field<&ParticleSystem::gravity>("gravity")
        .Field<&ParticleSystem::material>("material")
        .Method<&ParticleSystem::Play>("Play")
        .Method<&ParticleSystem::Stop>("Stop")
        .Method<&ParticleSystem::Clear>("Clear");
}
TB_REGISTER_CLASS(ParticleSystem)

void ParticleSystem::Play() {
    PlaySelf();
    ForEachInChildren(GameObject(), [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop() {
    StopSelf();
    ForEachInChildren(GameObject(), [](ParticleSystem& ps) { ps.StopSelf(); });
}

void ParticleSystem::Clear() {
    particles_.clear();
    ForEachInChildren(GameObject(), [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::PlaySelf() {
    // A system on an inactive object or switched off cannot play.
    if (!IsActiveAndEnabled() || playing_) return;
    // Resets the clock and the debt but not particles_, so those left from an earlier run live on.
    // With no debt, the first particle at 10 a second is due after 0.1 seconds.
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
}

void ParticleSystem::StopSelf() {
    playing_ = false;
}

void ParticleSystem::Awake() {
    // Clamp before reserving: a negative count cast to size_t would become a huge request.
    maxParticles = std::clamp(maxParticles, 0, kParticleCap);
    particles_.reserve(static_cast<size_t>(maxParticles));
    // Each system its own sequence, the same on every run.
    seed_ ^= Slot() * 2654435761u + 1u;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    // Affects this system alone; unlike Stop and Clear it does not walk the children.
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::Update() {
    const float dt = GetWorld().Clock().deltaTime;
    if (dt <= 0) return;

    // Age and move what is out; the dead ones make room (order does not matter).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap with the last and pop, without advancing i: the particle moved into this slot
            // has not been aged yet this frame.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so the move already includes this frame's gravity.
        p.velocity.y -= gravity * kGravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    if (!playing_) return;
    float emitting = dt;
    time_ += dt;
    if (!loop && time_ >= duration) {
        // Emit the part of the frame that was still inside the duration, then end.
        emitting = std::max(0.0f, dt - (time_ - duration));
        time_ = duration;
        playing_ = false;
    }
    // Carries the fraction between frames: 10 a second at 0.016 s adds 0.16 a frame, so the
    // seventh frame reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += std::max(0.0f, emissionRate) * emitting;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= float(due);
    Emit(due);
}

void ParticleSystem::Emit(int count) {
    const int room = maxParticles - static_cast<int>(particles_.size());
    // Particles that find no room are dropped, not postponed: the caller has already taken them
    // off the debt.
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Vector3 up = t.Up();
    const Vector3 side = t.Right();
    const Vector3 front = t.Forward();
    const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * kPi / 180.0f;
    for (int i = 0; i < count; ++i) {
        // A direction within the cone around up, spread evenly over its cap.
        const float theta = spread * std::sqrt(NextRandom());
        const float phi = 2.0f * kPi * NextRandom();
        const Vector3 dir =
            up * std::cos(theta) + (side * std::cos(phi) + front * std::sin(phi)) * std::sin(theta);
        // The floor keeps the lifetime positive even when startLifetime is zero or negative.
        particles_.push_back({origin, dir * startSpeed, 0.0f, std::max(startLifetime, 1e-3f)});
    }
}

float ParticleSystem::NextRandom() {
    // xorshift32: cheap and reproducible.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1; using
    // all 32 bits could round up to 1.
    return float(seed_ >> 8) / float(1u << 24);
}

}  // namespace platform
