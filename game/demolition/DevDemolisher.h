#pragma once

#include "engine/core/Component.h"

namespace game {

class BreakableObject;

/// Development aid: knocks down, on the D key (or every `interval` seconds when automatic), the
/// breakable that stands beside the road farthest from the centre, so the road's growth can be watched
/// before any car drives. Only development builds carry it.
class DevDemolisher : public engine::Component {
public:
    explicit DevDemolisher(float interval = 0) : interval(interval) {}

    /// Seconds between automatic hits; 0 waits for the key.
    float interval;

    /// The standing breakable beside a road tile farthest from (0, 0), or null.
    static BreakableObject* PickTarget();

protected:
    void Update() override;

private:
    double nextHit_ = 0;
};

} // namespace game
