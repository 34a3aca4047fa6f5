#pragma once

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

class ParticleSystem;

/// A value drawn uniformly between min and max for each particle (a constant when they are equal).
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    constexpr FloatRange() = default;
    constexpr FloatRange(float constant) : min(constant), max(constant) {}
    constexpr FloatRange(float low, float high) : min(low), max(high) {}
};

/// A colour blended uniformly between min and max for each particle.
struct ColorRange {
    Color min = Color::White();
    Color max = Color::White();
    constexpr ColorRange() = default;
    constexpr ColorRange(const Color& constant) : min(constant), max(constant) {}
    constexpr ColorRange(const Color& low, const Color& high) : min(low), max(high) {}
};

/// What a system does once it has stopped (finished, or stopped with its particles gone).
enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };

/// How Stop treats living particles.
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

/// Where particles live: with the emitter (Local, they follow it) or left behind in the world.
enum class ParticleSystemSimulationSpace { Local, World };

/// The system's main settings.
struct ParticleMainModule {
    /// Seconds of one emission cycle.
    float duration = 5.0f;
    bool loop = true;
    /// Play each time the component becomes active and enabled.
    bool playOnAwake = true;
    /// Seconds between Play and the first emission.
    float startDelay = 0.0f;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    ColorRange startColor{};
    /// Multiplies the gravity of (0, -9.81, 0).
    float gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    /// Runs on real time, ignoring the time scale.
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
};

/// `count` particles at `time` seconds into each cycle, `cycles` times `repeatInterval` apart.
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycles = 1;
    float repeatInterval = 0.01f;
};

struct ParticleEmissionModule {
    bool enabled = true;
    /// Particles per second while emitting.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType { Point, Sphere, Cone };

/// Where particles start and which way they fly (the emitter's +Z for the cone axis).
struct ParticleShapeModule {
    ParticleShapeType shape = ParticleShapeType::Cone;
    float radius = 1.0f;
    /// Half angle of the cone in degrees.
    float angle = 25.0f;
};

/// Linear change over each particle's life: size and alpha multipliers reached at its death.
struct ParticleLifetimeModule {
    float endSizeMultiplier = 1.0f;
    float endAlphaMultiplier = 1.0f;
};

/// One living particle in the system's simulation space.
struct Particle {
    Vector3 position{};
    Vector3 velocity{};
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
};

/// What a backend draws for one particle.
struct ParticleView {
    Vector3 position{}; ///< world space
    float size = 1.0f;
    Color color = Color::White();
};

/// A particle effect simulated headless with the frame's time (after Update and the routines): it emits
/// by rate and bursts for `main.duration` seconds (again and again when looping), particles age and die.
///
/// Playing covers emitting and the time after emission while particles still live: a non-looping system
/// stops playing once its duration is over and its last particle has died. When a system stops, once per
/// stop, `main.stopAction` runs: within the simulation step in which it ran out, or at the next step
/// after a Stop call (never inside Stop itself). Disable deactivates its object, Destroy destroys it,
/// Callback raises `stopped()`. Becoming inactive or disabled clears the system without any stop action;
/// `main.playOnAwake` plays it again when it becomes active and enabled.
///
/// The stop notification is an event rather than a handler interface on the same object, so that a
/// component may watch an effect on a child object (a pooled effect's root watches its sparks).
class ParticleSystem : public Component {
public:
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleLifetimeModule lifetime;
    /// Drawn with this material (null: the backend's default particle material).
    std::shared_ptr<Material> material;

    // --- Control ---
    /// Starts emitting from the cycle's beginning; no effect on a system that is emitting. With
    /// `withChildren`, the systems of active child objects play as well.
    void Play(bool withChildren = true);
    /// Ends emission; living particles finish their lives, or vanish with StopEmittingAndClear.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Removes every living particle; emission goes on when playing.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);

    // --- State ---
    /// Emitting, or finishing the lives of its particles after emission ended.
    bool isPlaying() const { return state_ != State::Stopped; }
    bool isEmitting() const { return state_ == State::Emitting; }
    bool isStopped() const { return state_ == State::Stopped; }
    /// True while this system (and with `withChildren` any child system) plays or has particles.
    bool IsAlive(bool withChildren = true) const;
    /// Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// The living particles in simulation space; valid until the next simulation step or control call.
    const std::vector<Particle>& particles() const { return particles_; }
    /// Appends every living particle as a backend draws it (world position, current size and colour).
    void GetParticleViews(std::vector<ParticleView>& out) const;

    /// Raised once per stop (see the class notes) when `main.stopAction` is Callback.
    Event<ParticleSystem*>& stopped() { return stopped_; }

    // --- Simulation (the render module calls this each frame) ---
    /// Advances emission and particles by deltaTime seconds (before `main.simulationSpeed`).
    void Simulate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Emitting, Finishing };

    std::vector<ParticleSystem*> Family(bool withChildren, bool includeInactive);
    void EmitOne(float age);
    void EmitBetween(float from, float to);
    void EnterStopped();
    void RunStopAction();

    /// Nothing to step: stopped, no particles, no stop action due.
    bool IsIdle() const { return state_ == State::Stopped && particles_.empty() && !stopPending_; }
    /// Tells the render module that this system has work, when it is registered and not yet stepped.
    void Wake();

    friend class RenderModule;
    // The render module's bookkeeping: registered (enabled), stepped each frame, registration order.
    bool registered_ = false;
    bool live_ = false;
    uint64_t simOrder_ = 0;

    State state_ = State::Stopped;
    float time_ = 0.0f;
    float delayLeft_ = 0.0f;
    float emitCarry_ = 0.0f;
    bool stopPending_ = false;
    std::vector<Particle> particles_;
    Event<ParticleSystem*> stopped_;
};

} // namespace engine
