/*
 * Destroys one standing breakable per trigger, by key or by timer, without going through
 * TakeDamage. The target is searched afresh from the current road cells each time, so only the
 * time of the next automatic hit is kept between frames.
 */
#include "game/demolition/DevDemolisher.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/demolition/BreakableObject.h"
#include "game/grid/GridCell.h"
#include "game/roads/RoadManager.h"

namespace game {

BreakableObject* DevDemolisher::PickTarget() {
    if (!RoadManager::instance) {
        return nullptr;
    }
    BreakableObject* best = nullptr;
    int bestDistance = -1;
    for (const engine::Ref<GridCell>& road : RoadManager::instance->roads()) {
        if (!road) {
            continue;
        }
        for (const engine::Ref<GridCell>& neighbour : road->GetCellNeighbors(false)) {
            auto* breakable =
                neighbour ? dynamic_cast<BreakableObject*>(neighbour->GetCellElement()) : nullptr;
            if (breakable == nullptr || !breakable->IsValidTarget()) {
                continue;
            }
            // The outer side first: the road grows outwards, as the hammers push it.
            const engine::Vector2Int at = neighbour->gridPosition();
            // The larger axis offset counts, so (3, -5) is at distance 5, on the same square ring
            // as (5, 0).
            const int distance = std::max(std::abs(at.x), std::abs(at.y));
            // Strictly greater, so the first one found wins a tie; starting from -1 lets even
            // distance 0 qualify.
            if (distance > bestDistance) {
                bestDistance = distance;
                best = breakable;
            }
        }
    }
    return best;
}

void DevDemolisher::Update() {
    const bool due = interval > 0 && engine::Time::timeAsDouble() >= nextHit_;
    if (!due && !engine::Input::GetKeyDown(engine::Key::D)) {
        return;
    }
    // Counted from now, so a late frame causes no catch-up hits and a key press also restarts the
    // wait.
    nextHit_ = engine::Time::timeAsDouble() + interval;
    if (BreakableObject* target = PickTarget()) {
        target->DestroyBreakableObject();
    }
}

} // namespace game
