#pragma once

#include "game/persistence/SaveData.h"

#include <cstdint>

namespace game {

/// The saved counts of one currency: what was gained on the current map (transient) and what survives
/// level changes (persistent). Spending takes from the transient part first.
struct ResourceData : SaveData {
    int32_t transientCount = 0;
    int32_t persistentCount = 0;

    /// transientCount + persistentCount.
    int32_t GetTotal() const;
    /// True when the total covers amount.
    bool CanSpend(int32_t amount) const;
    /// Takes amount from the transient part, the rest from the persistent part; false with nothing
    /// changed when the total is below amount.
    bool TrySpend(int32_t amount);
    /// Sets the transient part to 0.
    void ClearTransient();
    /// Adds amount to the persistent part.
    void AddPersistent(int32_t amount);
    /// Adds amount to the transient part.
    void AddTransient(int32_t amount);

    bool operator==(const ResourceData&) const = default;
    RECORD_FIELDS_WITH_BASE(ResourceData, SaveData, transientCount, persistentCount)
};

} // namespace game
