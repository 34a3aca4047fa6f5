#pragma once

#include "engine/math/VectorInt.h"
#include "game/collect/SerializableVector2Int.h"
#include "game/persistence/SaveData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class CollectableController;

/// One piece lying on a road: its price, its debris kind and the cell of its road.
struct CollectableRoadData {
    int32_t price = 0;
    /// A CollectableMeshType value.
    int32_t collectableTypeIndex = 0;
    SerializableVector2Int collectableRoadPos{};

    bool operator==(const CollectableRoadData&) const = default;
    RECORD_FIELDS(CollectableRoadData, price, collectableTypeIndex, collectableRoadPos)
};

/// The pieces lying on the stage's roads. Entries are matched by value: pieces equal in price, kind and
/// cell are interchangeable, so the first equal entry stands for any of them.
/// JSON: {"roadData":[{"price":3,"collectableTypeIndex":9,"collectableRoadPos":{"x":0,"y":-2}}]}
struct CollectableData : SaveData {
    static constexpr std::size_t STARTING_CAPACITY = 50;

    std::vector<CollectableRoadData> roadData = WithCapacity(STARTING_CAPACITY);

    /// The index of the first entry with that kind, price and cell; -1 when there is none.
    int32_t GetRoadDataIndex(int32_t index, int32_t price, engine::Vector2Int roadPos) const;
    /// The same for the piece's kind, price and the cell its save entry names (its road's cell); -1 when
    /// the piece has no road.
    int32_t GetRoadDataIndex(const CollectableController& collectable) const;

    /// The changes the game makes to the list. They keep the searches' resume points true; a list changed
    /// in place by other means must not change an entry's kind, price or cell without ForgetSearches()
    /// (a change of its length is noticed).
    void AddEntry(const CollectableRoadData& entry);
    void MoveEntry(int32_t entryIndex, engine::Vector2Int roadPos);
    void RemoveEntry(int32_t entryIndex);
    void ForgetSearches() const;

    bool operator==(const CollectableData&) const = default;
    RECORD_FIELDS_WITH_BASE(CollectableData, SaveData, roadData)

private:
    /// Where the last searches for a few kinds, prices and cells may resume: no entry before `from` has
    /// that key. A road's removal moves all its pieces at once, each looking up the first entry of the same
    /// key, which a scan from the start would find further along each time. Not part of the record.
    struct SearchMemos {
        struct Memo {
            CollectableRoadData key;
            std::size_t from = 0;
            bool used = false;
        };
        static constexpr std::size_t COUNT = 4;
        std::array<Memo, COUNT> memos{};
        std::size_t next = 0;
        /// The list's length the memos were kept for; any other length makes them forgotten.
        std::size_t size = 0;

        bool operator==(const SearchMemos&) const { return true; }
    };
    mutable SearchMemos searches_;

    void CheckSearches() const;
    static std::vector<CollectableRoadData> WithCapacity(std::size_t capacity) {
        std::vector<CollectableRoadData> list;
        list.reserve(capacity);
        return list;
    }
};

} // namespace game
