/*
 * Runs sphere and box overlap queries and hands out their hits without copying them.
 * GetOverlappingColliders has the subclass fill the context's collider buffer through
 * PerformCachedOverlap, then narrows the buffer to the returned count and sorts that part on
 * request.
 */
#include "game/toolkit/PelkoPhysicsUtilities.h"

namespace game {

// --- Shared buffers ---

std::span<engine::Collider*, PelkoPhysicsUtilities::BUFFER_SIZE> PelkoPhysicsUtilities::colliderCache() {
    return CurrentBuffers().colliders;
}

// --- Overlappers ---

PelkoPhysicsUtilities::ReadOnlyView<engine::Collider>
PelkoPhysicsUtilities::BaseOverlapper::GetOverlappingColliders() {
    const std::int32_t count = PerformCachedOverlap();
    const std::span<engine::Collider*, BUFFER_SIZE> cache = colliderCache();
    // Must precede the cast below, where a negative count would turn into a huge size.
    if (count <= 0) {
        return {};
    }
    const std::span<engine::Collider*> hits = cache.first(static_cast<std::size_t>(count));
    if (sortByDistance) {
        // Only this query's hits: whatever an earlier, larger query left behind them stays untouched.
        PelkoArrayExtensions::SortByDistance(hits, center);
    }
    return hits;
}

std::int32_t PelkoPhysicsUtilities::SphereOverlapper::PerformCachedOverlap() {
    return engine::Physics::OverlapSphere(center, radius, colliderCache().data(), BUFFER_SIZE, mask,
                                          triggerInteraction);
}

std::int32_t PelkoPhysicsUtilities::BoxOverlapper::PerformCachedOverlap() {
    return engine::Physics::OverlapBox(center, halfExtents, colliderCache().data(), BUFFER_SIZE, orientation,
                                       mask, triggerInteraction);
}

} // namespace game
