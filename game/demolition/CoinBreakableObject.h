#pragma once

#include "engine/events/Event.h"
#include "game/demolition/BreakableObject.h"

#include <cstdint>

namespace game {

/// A breakable that pays gold on every accepted hit instead of throwing collectables: its price through
/// the income stat, flown to the gold counter.
class CoinBreakableObject : public BreakableObject {
public:
    /// Icons of the gold that flies to the counter on each hit.
    static constexpr int32_t GOLD_ICON_COUNT = 10;

    CoinBreakableObject() = default;
    explicit CoinBreakableObject(const BreakableKindDef& kind) : BreakableObject(kind) {}

    /// Raised on every gold payment of any coin breakable, with the amount. It outlives every scene, so
    /// listeners subscribe bound to an owner (or unsubscribe themselves) and are dropped with it.
    static engine::Event<int32_t> AddedResourceAmountEvent;

    /// Pays the price through the income stat (truncated) on every accepted hit, whatever the collectables
    /// earned; both arguments are ignored.
    void DropResource(engine::Transform* damageGiver, int32_t dropAmount) override;
};

} // namespace game
