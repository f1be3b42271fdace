#pragma once
// A particle effect (dust, spray, sparkles), simulated on game time so it stands still while
// the time scale is 0. Playing emits `emissionRate` particles a second from the object's
// position along its up direction, spread over a cone of `spreadAngle` degrees; each lives
// `startLifetime` seconds, moving at `startSpeed` and pulled by `gravity`.
//
// Play and Stop reach the particle systems in this object's active children too (the whole
// subtree). A system that does not loop stops by itself once it has played `duration`
// seconds. Stop ends emission at once and IsPlaying turns false; particles already out live
// their life (IsAlive), Clear removes them. With `playOnAwake` the system plays each time it
// is enabled; disabling it stops and clears it.
//
// Particle storage is reserved when the component wakes (`maxParticles`), so a playing
// effect does not allocate.
//
// Scene fields: playOnAwake, loop, duration, emissionRate, maxParticles, startLifetime,
// startSpeed, startSize, startColor, spreadAngle, gravity, material.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"

namespace platform {

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Component {
    TB_CLASS(ParticleSystem, Component)

    // Start (or restart after Stop or the end of the duration) this system and those in its
    // active children. Already playing ones go on undisturbed.
    void Play();
    // Stop emitting, here and in the active children.
    void Stop();
    // Remove every particle, here and in the active children.
    void Clear();
    bool IsPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    // Seconds of game time played since Play.
    float PlayTime() const { return time_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> Particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool playOnAwake = true;
    bool loop = true;
    float duration = 5.0f;
    float emissionRate = 10.0f;
    int maxParticles = 1000;
    float startLifetime = 1.0f;
    float startSpeed = 1.0f;
    float startSize = 0.1f;
    Color startColor = Color::White();
    float spreadAngle = 25.0f;
    float gravity = 0.0f;  // multiples of 9.81 m/s^2, downwards
    std::shared_ptr<Material> material;

private:
    void PlaySelf();
    void StopSelf();
    void Emit(int count);
    float NextRandom();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace platform
