#include "game/collect/CollectableData.h"

#include "engine/serialize/JsonRecord.h"

#include <gtest/gtest.h>

#include <random>

using game::CollectableData;
using game::CollectableRoadData;

// The record is saved about once a second with a thousand entries; its entries' texts come from the
// writer's per-entry memo only while an entry is plain integers without padding.
static_assert(engine::detail::IS_BYTE_KEYED_RECORD<CollectableRoadData>);

namespace {

int32_t FirstMatch(const std::vector<CollectableRoadData>& entries, const CollectableRoadData& key) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == key) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CollectableRoadData RandomKey(std::mt19937& random) {
    // Few kinds, prices and cells, so that equal entries are common, as on a road with a pile of debris.
    std::uniform_int_distribution<int32_t> small(0, 2);
    return {small(random), small(random), {small(random), small(random)}};
}

} // namespace

// The lookups resume where earlier ones stopped; whatever the game does to the list in between, each must
// still name the first equal entry, as a scan from the start would.
TEST(CollectableData, EveryLookupFindsTheFirstEqualEntryAcrossAddsMovesAndRemovals) {
    std::mt19937 random(7);
    CollectableData data;
    std::vector<CollectableRoadData> reference;
    for (int step = 0; step < 20000; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        const CollectableRoadData key = RandomKey(random);
        const int32_t expected = FirstMatch(reference, key);
        const int32_t found =
            data.GetRoadDataIndex(key.collectableTypeIndex, key.price, key.collectableRoadPos.GetValue());
        ASSERT_EQ(found, expected) << "step " << step;
        if (action < 3 || reference.size() < 3) {
            data.AddEntry(key);
            reference.push_back(key);
        } else if (action < 7 && found >= 0) {
            // A relocation: the entry found for the old cell moves to another cell.
            const CollectableRoadData to = RandomKey(random);
            data.MoveEntry(found, to.collectableRoadPos.GetValue());
            reference[static_cast<size_t>(found)].collectableRoadPos = to.collectableRoadPos;
        } else if (action < 9) {
            const auto at = std::uniform_int_distribution<size_t>(0, reference.size() - 1)(random);
            data.RemoveEntry(static_cast<int32_t>(at));
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Changes made to the list itself: a change of length is noticed, one in place is announced.
            if (step % 2 == 0) {
                reference.insert(reference.begin(), key);
                data.roadData.insert(data.roadData.begin(), key);
            } else {
                reference.front() = key;
                data.roadData.front() = key;
                data.ForgetSearches();
            }
        }
        ASSERT_EQ(data.roadData, reference) << "step " << step;
    }
}

TEST(CollectableData, ACopyFindsTheSameEntriesAndTheSearchesAreNotPartOfTheRecord) {
    CollectableData data;
    for (int32_t i = 0; i < 6; ++i) {
        data.AddEntry({i % 2, 1, {0, 0}});
    }
    ASSERT_EQ(data.GetRoadDataIndex(1, 1, {0, 0}), 1);
    data.MoveEntry(1, {4, 4});
    ASSERT_EQ(data.GetRoadDataIndex(1, 1, {0, 0}), 3);

    CollectableData copy = data;
    EXPECT_EQ(copy, data);
    EXPECT_EQ(copy.GetRoadDataIndex(1, 1, {0, 0}), 3);
    EXPECT_EQ(copy.GetRoadDataIndex(1, 1, {4, 4}), 1);
    EXPECT_EQ(CollectableData{}, CollectableData{}) << "a fresh record equals one that has been searched";

    CollectableData moved = std::move(data);
    EXPECT_EQ(moved.GetRoadDataIndex(1, 1, {0, 0}), 3);
    data.roadData = {{1, 1, {0, 0}}};
    EXPECT_EQ(data.GetRoadDataIndex(1, 1, {0, 0}), 0) << "a moved-from record refilled is searched afresh";
}
