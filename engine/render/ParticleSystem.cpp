/*
 * Simulates particle effects on the CPU. The render module's frame step calls Simulate, which
 * moves and ages particles, advances the emission clock and settles a due stop. New particles go
 * through EmitOne, either from the clock by way of EmitBetween or directly from Emit. Stopping is
 * split in two: EnterStopped records that a stop is due, and a later point in Simulate runs the
 * action. Since the module steps only its live systems, code that gives a system work also calls
 * Wake.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr Vector3 GRAVITY{0.0f, -9.81f, 0.0f};
// A cycle shorter than this would make a looping system spin in one step; designers never mean it.
constexpr float MIN_DURATION = 0.05f;

// Equal bounds return without touching the random source, so turning a range into a constant
// shifts the values that later draws receive.
float Draw(RandomSource& random, const FloatRange& range) {
    return range.min == range.max ? range.min : random.Range(range.min, range.max);
}

// One random value blends all channels together: black to white gives greys, never a mix of
// unrelated channels.
Color Draw(RandomSource& random, const ColorRange& range) {
    return range.min == range.max ? range.min : Color::Lerp(range.min, range.max, random.Value());
}

} // namespace

// --- Control ---

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren, bool includeInactive) {
    if (!withChildren) {
        return {this};
    }
    std::vector<ParticleSystem*> family =
        sceneObject().GetComponentsInChildren<ParticleSystem>(includeInactive);
    // Callers rely on this system being in the list, even when the component query leaves it out.
    if (std::find(family.begin(), family.end(), this) == family.end()) {
        family.insert(family.begin(), this);
    }
    return family;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* system : Family(withChildren, false)) {
        // Only a system that is simulated can play; an inactive one plays on activation (playOnAwake).
        if (!system->isActiveAndEnabled() || system->state_ == State::Emitting) {
            continue;
        }
        system->state_ = State::Emitting;
        system->time_ = 0.0f;
        system->emitCarry_ = 0.0f;
        system->delayLeft_ = std::max(0.0f, system->main.startDelay);
        // Cancels a stop action that is due but has not run: Stop followed by Play before the next
        // step raises nothing.
        system->stopPending_ = false;
        system->Wake();
    }
}

// Does nothing before registration; AddParticleSystem checks IsIdle itself, so work gained earlier
// is still picked up.
void ParticleSystem::Wake() {
    if (registered_ && !live_) {
        if (auto* module = Engine::Current().GetModule<RenderModule>()) {
            module->WakeParticleSystem(this);
        }
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* system : Family(withChildren, true)) {
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
            system->particles_.clear();
        }
        // An already stopped system must not reach EnterStopped again, or one stop would run its
        // action twice. Its particles, which Emit may have added, are cleared above all the same.
        if (system->state_ == State::Stopped) {
            continue;
        }
        if (system->particles_.empty()) {
            system->EnterStopped();
        } else {
            system->state_ = State::Finishing;
        }
    }
}

// Leaves the state alone: a Finishing system emptied here stops, with its action, in its next
// Simulate.
void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* system : Family(withChildren, true)) {
        system->particles_.clear();
    }
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne(0.0f);
    }
}

// --- State ---

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto* self = const_cast<ParticleSystem*>(this);
    for (ParticleSystem* system : self->Family(withChildren, true)) {
        // The particle check is not redundant, because Emit can fill a system that is stopped.
        if (system->isPlaying() || !system->particles_.empty()) {
            return true;
        }
    }
    return false;
}

void ParticleSystem::GetParticleViews(std::vector<ParticleView>& out) const {
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4 toWorld = local ? transform().localToWorldMatrix() : Matrix4x4::Identity();
    out.reserve(out.size() + particles_.size());
    for (const Particle& particle : particles_) {
        // Fraction of life used up: 2 of 5 seconds remaining gives 0.6, so an endSizeMultiplier of
        // 0.5 yields a size factor of 0.7. A zero lifetime counts as fully lived and avoids the
        // division.
        const float lived = particle.startLifetime > 0.0f
                                ? Mathf::Clamp01(1.0f - particle.remainingLifetime / particle.startLifetime)
                                : 1.0f;
        ParticleView view;
        view.position = local ? toWorld.MultiplyPoint3x4(particle.position) : particle.position;
        view.size = particle.startSize * Mathf::Lerp(1.0f, lifetime.endSizeMultiplier, lived);
        view.color = particle.startColor;
        view.color.a *= Mathf::Lerp(1.0f, lifetime.endAlphaMultiplier, lived);
        out.push_back(view);
    }
}

// --- Simulation ---

void ParticleSystem::Simulate(float deltaTime) {
    if (state_ == State::Stopped && particles_.empty() && !stopPending_) {
        return; // nothing lives, nothing is due: most systems of a city wait for a hit like this
    }
    const float dt = std::max(0.0f, deltaTime * main.simulationSpeed);

    const Vector3 pull = GRAVITY * main.gravityModifier;
    // Existing particles move before emission, so one born in this step is not advanced a second
    // time; EmitOne applies its age itself.
    for (Particle& particle : particles_) {
        particle.remainingLifetime -= dt;
        particle.velocity += pull * dt;
        particle.position += particle.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& particle) { return particle.remainingLifetime <= 0.0f; });

    if (state_ == State::Emitting) {
        float emitTime = dt;
        // The delay uses up part of the step and the rest emits: 0.3 left in a step of 0.5 leaves
        // 0.2. It is set by Play, so later cycles of a loop have none.
        if (delayLeft_ > 0.0f) {
            const float waited = std::min(delayLeft_, emitTime);
            delayLeft_ -= waited;
            emitTime -= waited;
        }
        const float duration = std::max(MIN_DURATION, main.duration);
        float from = time_;
        float to = time_ + emitTime;
        // Splits a step at cycle ends. With duration 5, time_ 4.8 and a step of 0.5, a looping
        // system emits over 4.8 to 5, then 0 to 0.3, and time_ becomes 0.3. A non-looping one
        // emits the first part, drops the rest and finishes.
        while (state_ == State::Emitting) {
            if (to < duration) {
                EmitBetween(from, to);
                time_ = to;
                break;
            }
            EmitBetween(from, duration);
            if (main.loop) {
                to -= duration;
                from = 0.0f;
            } else {
                time_ = duration;
                state_ = State::Finishing;
            }
        }
    }
    // Tested after emission, so particles born in the last window keep the system playing until
    // they die.
    if (state_ == State::Finishing && particles_.empty()) {
        EnterStopped();
    }
    // Kept last because the action may disable, destroy or replay this system.
    if (stopPending_) {
        RunStopAction();
    }
}

void ParticleSystem::EmitBetween(float from, float to) {
    if (!emission.enabled || to <= from) {
        return;
    }
    // The fraction carries over between steps: at 10 per second and steps of 0.016, each adds
    // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += std::max(0.0f, emission.rateOverTime) * (to - from);
    const int byRate = static_cast<int>(std::floor(emitCarry_));
    emitCarry_ -= static_cast<float>(byRate);
    for (int i = 0; i < byRate; ++i) {
        EmitOne(0.0f);
    }
    // Half-open windows [from, to): consecutive steps see every burst time exactly once per cycle.
    for (const ParticleBurst& burst : emission.bursts) {
        for (int cycle = 0; cycle < std::max(1, burst.cycles); ++cycle) {
            // Time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2. Repeats at or beyond the
            // duration match no window and are dropped.
            const float at = burst.time + static_cast<float>(cycle) * std::max(0.0f, burst.repeatInterval);
            if (at >= from && at < to) {
                for (int i = 0; i < burst.count; ++i) {
                    // Burst particles start aged by the time left in the window: a burst at 0.1 in
                    // a window ending at 0.3 gets age 0.2.
                    EmitOne(to - at);
                }
            }
        }
    }
}

void ParticleSystem::EmitOne(float age) {
    // At the cap the new particle is dropped, not queued, and older ones stay.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) {
        return;
    }
    RandomSource& random = Engine::Current().random();
    Vector3 position{};
    Vector3 direction = Vector3::Forward();
    switch (shape.shape) {
    case ParticleShapeType::Point:
        break;
    case ParticleShapeType::Sphere: {
        position = random.InsideUnitSphere() * shape.radius;
        const Vector3 outward = position.Normalized();
        // A position at the centre, as with radius zero, has no outward direction, so a random one
        // is used.
        direction = outward == Vector3::Zero() ? random.OnUnitSphere() : outward;
        break;
    }
    case ParticleShapeType::Cone: {
        // Particles leave the base disc tilted outwards in proportion to their distance from the axis,
        // reaching the cone's half angle at the rim.
        const Vector2 disc = random.InsideUnitCircle();
        const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
        position = Vector3{disc.x, disc.y, 0.0f} * shape.radius;
        direction = Vector3{disc.x * spread, disc.y * spread, 1.0f}.Normalized();
        break;
    }
    }
    Particle particle;
    particle.startLifetime = std::max(0.0f, Draw(random, main.startLifetime));
    particle.remainingLifetime = particle.startLifetime - age;
    particle.startSize = Draw(random, main.startSize);
    particle.startColor = Draw(random, main.startColor);
    const float speed = Draw(random, main.startSpeed);
    // World particles are converted once, at birth, and then ignore the emitter's movement; local
    // ones are converted in GetParticleViews.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        position = transform().TransformPoint(position);
        direction = transform().TransformDirection(direction);
    }
    particle.velocity = direction * speed;
    particle.position = position + particle.velocity * age;
    // A particle whose age already covers its lifetime is never stored.
    if (particle.remainingLifetime > 0.0f) {
        particles_.push_back(particle);
        Wake();
    }
}

void ParticleSystem::EnterStopped() {
    state_ = State::Stopped;
    // The flag also keeps IsIdle false, so the module still steps the system once more to run the
    // action.
    stopPending_ = true;
}

void ParticleSystem::RunStopAction() {
    // Reset before the action, so a handler that throws is not called again next step.
    stopPending_ = false;
    switch (main.stopAction) {
    case ParticleSystemStopAction::None:
        break;
    case ParticleSystemStopAction::Disable:
        sceneObject().SetActive(false);
        break;
    case ParticleSystemStopAction::Destroy:
        Destroy(&sceneObject());
        break;
    case ParticleSystemStopAction::Callback:
        stopped_.Invoke(this);
        break;
    }
}

void ParticleSystem::OnEnable() {
    Engine::Current().GetOrAddModule<RenderModule>().AddParticleSystem(this);
    if (main.playOnAwake) {
        Play(false);
    }
}

void ParticleSystem::OnDisable() {
    // An inactive system holds nothing: it starts clean (and silently) when it becomes active again.
    state_ = State::Stopped;
    stopPending_ = false;
    particles_.clear();
    if (auto* module = Engine::Current().GetModule<RenderModule>()) {
        module->RemoveParticleSystem(this);
    }
}

} // namespace engine
