#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// Overlap queries and settings of the current context's PhysicsWorld, with the component engine's names.
/// Results are raw pointers for use within the calling code; hold Refs for anything kept across frames.
class Physics {
public:
    Physics() = delete;

    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    /// Stores up to `capacity` colliders overlapping the sphere in `results` and returns how many; further
    /// hits are dropped. Never allocates. See PhysicsWorld for when moved objects are seen.
    static int OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity,
                             int layerMask = AllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// As OverlapSphere, for the box of `halfExtents` turned by `orientation`.
    static int OverlapBox(const Vector3& center, const Vector3& halfExtents, Collider** results, int capacity,
                          const Quaternion& orientation = Quaternion::Identity(), int layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Whether queries with UseGlobal find triggers (true in a fresh context).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    /// Makes every transform change so far visible to queries now.
    static void SyncTransforms();
    /// The current context's physics scene.
    static PhysicsWorld& world();
};

} // namespace engine
