#pragma once

#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/toolkit/Pooling.h"

namespace game {

/// A pooled particle effect that is fire-and-forget: leaving the pool plays it (children included), and
/// once it has stopped playing it returns itself. The requester only positions it.
class ParticlePoolable : public StandardPoolable {
public:
    /// The first particle system on the object or its children, found in Awake; none when there is none.
    engine::ParticleSystem* particle() const { return particle_.Get(); }

protected:
    /// Takes the effect, makes it wait for the pool (no play on activation) and report its stop.
    void Awake() override;

private:
    void OnPoolLeave(StandardPoolable* poolable);
    void OnParticleStopped(engine::ParticleSystem* system);

    engine::Ref<engine::ParticleSystem> particle_;
};

} // namespace game
