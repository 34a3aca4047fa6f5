#pragma once

#include "engine/serialize/RecordFields.h"

#include <type_traits>

namespace game {

/// The base of every saved record. It has no fields and adds nothing to a record's JSON; deriving from
/// it marks a record as one that SaveUtility and the level progress saver accept. A saved record is an
/// aggregate that derives from SaveData and lists its own fields:
///
///     struct CarStackData : SaveData {
///         std::vector<CollectableMeshType> stack{};
///         RECORD_FIELDS_WITH_BASE(CarStackData, SaveData, stack)
///     };
struct SaveData {
    /// Lets derived records default their own comparison.
    bool operator==(const SaveData&) const = default;
    RECORD_FIELDS(SaveData)
};

/// A record that SaveUtility can write: derived from SaveData, with a field list of its own.
template <class T>
concept SaveRecord =
    std::is_base_of_v<SaveData, T> && engine::JsonRecord<T> && std::is_default_constructible_v<T>;

} // namespace game
