/*
 * Looks up and edits the road pieces' entries while remembering, for up to four recent keys, how
 * far the list holds no match. Lookups resume from those points, and the three editing methods
 * correct them, so a run of equal lookups doesn't rescan the front of the list.
 */
#include "game/collect/CollectableData.h"

#include "game/collect/CollectableController.h"

namespace game {

// With equal entries at 2 and 5, the first lookup scans from 0 and stores 2; once entry 2 is moved
// to another cell, the next starts at 2 and stops at 5.
int32_t CollectableData::GetRoadDataIndex(int32_t index, int32_t price, engine::Vector2Int roadPos) const {
    CheckSearches();
    const CollectableRoadData key{price, index, SerializableVector2Int::From(roadPos)};
    SearchMemos::Memo* memo = nullptr;
    for (SearchMemos::Memo& candidate : searches_.memos) {
        if (candidate.used && candidate.key == key) {
            memo = &candidate;
            break;
        }
    }
    if (memo == nullptr) {
        memo = &searches_.memos[searches_.next];
        searches_.next = (searches_.next + 1) % SearchMemos::COUNT;
        *memo = {key, 0, true};
    }
    std::size_t i = memo->from;
    while (i < roadData.size() && !(roadData[i] == key)) {
        ++i;
    }
    memo->from = i;
    return i < roadData.size() ? static_cast<int32_t>(i) : -1;
}

void CollectableData::AddEntry(const CollectableRoadData& entry) {
    // Checked before the append, because the new length stored below would otherwise hide an
    // earlier outside change of length.
    CheckSearches();
    // An entry at the end is after every resume point.
    roadData.push_back(entry);
    searches_.size = roadData.size();
}

void CollectableData::MoveEntry(int32_t entryIndex, engine::Vector2Int roadPos) {
    CheckSearches();
    const auto i = static_cast<std::size_t>(entryIndex);
    CollectableRoadData& entry = roadData.at(i);
    entry.collectableRoadPos = SerializableVector2Int::From(roadPos);
    // The entry may now have a key whose search had gone past it.
    for (SearchMemos::Memo& memo : searches_.memos) {
        if (memo.used && memo.key == entry && i < memo.from) {
            memo.from = i;
        }
    }
}

void CollectableData::RemoveEntry(int32_t entryIndex) {
    CheckSearches();
    const auto i = static_cast<std::size_t>(entryIndex);
    roadData.erase(roadData.begin() + static_cast<std::ptrdiff_t>(i));
    searches_.size = roadData.size();
    // The entries after it move one place forward; those before it stay.
    for (SearchMemos::Memo& memo : searches_.memos) {
        // With `from` at 5, removing entry 2 gives 4; removing entry 5 leaves 5, since the
        // following entry slides into that place unexamined.
        if (memo.used && i < memo.from) {
            --memo.from;
        }
    }
}

void CollectableData::ForgetSearches() const {
    searches_ = {};
    searches_.size = roadData.size();
}

void CollectableData::CheckSearches() const {
    if (searches_.size != roadData.size()) {
        ForgetSearches();
    }
}

int32_t CollectableData::GetRoadDataIndex(const CollectableController& collectable) const {
    const std::optional<engine::Vector2Int> cell = collectable.GetRoadCellPos();
    if (!cell) {
        return -1;
    }
    return GetRoadDataIndex(collectable.collectableTypeIndex, collectable.price, *cell);
}

} // namespace game
