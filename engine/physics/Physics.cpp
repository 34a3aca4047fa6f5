/*
 * Forwards overlap queries and physics settings to the PhysicsWorld of the current engine context.
 * The world is looked up afresh on every call, so nothing here holds state and a change of current
 * context takes effect at the next call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"

namespace engine {

// The first call in a context creates its world.
PhysicsWorld& Physics::world() {
    return Engine::Current().GetOrAddModule<PhysicsWorld>();
}

int Physics::OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity,
                           int layerMask, QueryTriggerInteraction triggers) {
    return world().OverlapSphere(center, radius, results, capacity, layerMask, triggers);
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, Collider** results, int capacity,
                        const Quaternion& orientation, int layerMask, QueryTriggerInteraction triggers) {
    return world().OverlapBox(center, halfExtents, results, capacity, orientation, layerMask, triggers);
}

bool Physics::queriesHitTriggers() {
    return world().queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool value) {
    world().SetQueriesHitTriggers(value);
}

void Physics::SyncTransforms() {
    world().SyncTransforms();
}

} // namespace engine
