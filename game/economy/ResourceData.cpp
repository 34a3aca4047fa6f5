/*
 * Splits one currency into two counts that are only ever checked as a sum, and drains the
 * transient one first when spending.
 */
#include "game/economy/ResourceData.h"

namespace game {

int32_t ResourceData::GetTotal() const {
    return transientCount + persistentCount;
}

bool ResourceData::CanSpend(int32_t amount) const {
    return GetTotal() >= amount;
}

bool ResourceData::TrySpend(int32_t amount) {
    if (!CanSpend(amount)) {
        return false;
    }
    // Taken before the subtraction because the shortfall needs the old sum: with 3 transient and
    // 10 persistent, spending 5 leaves persistent at 13 - 5 = 8.
    const int32_t total = GetTotal();
    transientCount -= amount;
    if (transientCount < 0) {
        // The transient part ran out: the shortfall comes out of the persistent part.
        persistentCount = total - amount;
        transientCount = 0;
    }
    return true;
}

void ResourceData::ClearTransient() {
    transientCount = 0;
}

void ResourceData::AddPersistent(int32_t amount) {
    persistentCount += amount;
}

void ResourceData::AddTransient(int32_t amount) {
    transientCount += amount;
}

} // namespace game
