/*
 * Ties a particle system's run to its pooled object: the leave event starts the effect, and the
 * effect's stop disposes the object, which returns it to its pool.
 */
#include "game/toolkit/PoolingParticles.h"

#include "game/services/Logger.h"

namespace game {

void ParticlePoolable::Awake() {
    particle_ = sceneObject().GetComponentInChildren<engine::ParticleSystem>(true);
    engine::ParticleSystem* effect = particle_.Get();
    if (effect == nullptr) {
        NamedLogger("ParticlePoolable")
            .LogError("'" + sceneObject().name() + "' has no particle system to play");
    } else {
        effect->main.playOnAwake = false;
        effect->main.stopAction = engine::ParticleSystemStopAction::Callback;
        // Bound to this component, so the subscription goes when it does.
        effect->stopped().Subscribe(this, &ParticlePoolable::OnParticleStopped);
    }
    // Subscribed even without an effect; OnPoolLeave then does nothing, and as no stop is reported
    // either, the requester has to dispose the instance.
    PoolLeaveEvent.Subscribe(this, &ParticlePoolable::OnPoolLeave);
}

void ParticlePoolable::OnPoolLeave(StandardPoolable* /*poolable*/) {
    if (engine::ParticleSystem* effect = particle_.Get()) {
        effect->Play(true);
    }
}

void ParticlePoolable::OnParticleStopped(engine::ParticleSystem* /*system*/) {
    Dispose();
}

} // namespace game
