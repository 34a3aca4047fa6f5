/*
 * Converts debris types and debris sets to and from their names, and sorts types into sets. Both
 * name tables are indexed by enum value, so naming is a bounds-checked lookup and parsing is a
 * linear search whose index is the value. The set queries use no table: they compare numeric
 * ranges and so depend on the order of the enumeration.
 */
#include "game/grid/CollectableMeshType.h"

#include <array>

namespace game {

namespace {

// Entry i must name the enumerator with value i, so a new type's name goes at the end, in step
// with the enumeration and its count. StoneLightYellow therefore stands at 44, between the
// buildings of sets 3 and 4. A missing entry would still compile and leave an empty name at the
// end.
constexpr std::array<std::string_view, COLLECTABLE_MESH_TYPE_COUNT> TYPE_NAMES = {
    "BuildingBlue",       "BuildingBrown",  "BuildingBrownDark",
    "BuildingGreen",      "BuildingOrange", "BuildingOrangeDungeon",
    "BuildingPurpleBlue", "BuildingPurple", "BuildingRedClaret",
    "BuildingRed",        "TreeBlue",       "TreeGreen",
    "TreeTurqoise",       "TreeYellow",     "StoneBrown",
    "StoneGray",          "StoneGreen",     "StoneYellow",
    "Set1_Building1",     "Set1_Building2", "Set1_Building3",
    "Set1_Building4",     "Set1_Building5", "Set1_Building6",
    "Set1_Building7",     "Set1_Building8", "Set2_Building1",
    "Set2_Building2",     "Set2_Building3", "Set2_Building4",
    "Set2_Building5",     "Set2_Building6", "Set2_Building7",
    "Set2_Building8",     "Set2_Cactus",    "Set2_Rock",
    "Set3_Building1",     "Set3_Building2", "Set3_Building3",
    "Set3_Building4",     "Set3_Building5", "Set3_Building6",
    "Set3_Building7",     "Set3_Building8", "StoneLightYellow",
    "Set4_Building1",     "Set4_Building2", "Set4_Building3",
    "Set4_Building4",     "Set4_Building5", "Set4_Building6",
    "Set4_Building7",     "Set4_Building8", "Set4_Tree",
    "Set4_Rock",          "Set5_Building1", "Set5_Building2",
    "Set5_Building3",     "Set5_Building4", "Set5_Building5",
    "Set5_Building6",     "Set5_Building7", "Set5_Building8",
    "Set5_Tree",          "Set5_Rock",
};

// Same rule as above: the position is the DebrisSet value, so "Set3" is entry 3.
constexpr std::array<std::string_view, DEBRIS_SET_COUNT> SET_NAMES = {"Plain", "Set1", "Set2",
                                                                      "Set3",  "Set4", "Set5"};

} // namespace

// --- Names ---

std::string_view CollectableMeshTypeName(CollectableMeshType type) {
    // The signed index lets the test below reject negative values before the cast to size_t would
    // turn them into huge ones.
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < COLLECTABLE_MESH_TYPE_COUNT ? TYPE_NAMES[static_cast<size_t>(index)]
                                                             : std::string_view{};
}

std::optional<CollectableMeshType> ParseCollectableMeshType(std::string_view name) {
    // The match is exact, including case and the enumerator's own spelling, such as
    // "TreeTurqoise".
    for (size_t i = 0; i < TYPE_NAMES.size(); ++i) {
        if (TYPE_NAMES[i] == name) {
            return static_cast<CollectableMeshType>(i);
        }
    }
    return std::nullopt;
}

std::string_view DebrisSetName(DebrisSet set) {
    const auto index = static_cast<int32_t>(set);
    return index >= 0 && index < DEBRIS_SET_COUNT ? SET_NAMES[static_cast<size_t>(index)]
                                                  : std::string_view{};
}

std::optional<DebrisSet> ParseDebrisSet(std::string_view name) {
    for (size_t i = 0; i < SET_NAMES.size(); ++i) {
        if (SET_NAMES[i] == name) {
            return static_cast<DebrisSet>(i);
        }
    }
    return std::nullopt;
}

// --- Sets ---

DebrisSet DebrisSetOf(CollectableMeshType type) {
    using T = CollectableMeshType;
    // The enumeration grew set by set, except that set 3's stone was appended after its buildings.
    const auto value = static_cast<int32_t>(type);
    // The tests run from the highest range down, so each later one needs only a lower bound. This
    // one also needs an upper bound, to keep values past Set5_Rock out of set 5.
    if (value >= static_cast<int32_t>(T::Set5_Building1) && value <= static_cast<int32_t>(T::Set5_Rock)) {
        return DebrisSet::Set5;
    }
    if (value >= static_cast<int32_t>(T::Set4_Building1)) {
        // Values above 64 also reach this line, having failed the set 5 test, and the upper bound
        // turns them into Plain.
        return value <= static_cast<int32_t>(T::Set4_Rock) ? DebrisSet::Set4 : DebrisSet::Plain;
    }
    if (value >= static_cast<int32_t>(T::Set3_Building1)) {
        return DebrisSet::Set3; // Set3_Building1 .. Set3_Building8 and StoneLightYellow
    }
    // Covers 26 to 35, so Set2_Cactus and Set2_Rock count along with the buildings.
    if (value >= static_cast<int32_t>(T::Set2_Building1)) {
        return DebrisSet::Set2;
    }
    if (value >= static_cast<int32_t>(T::Set1_Building1)) {
        return DebrisSet::Set1;
    }
    // What remains is 0 to 17 and any negative value.
    return DebrisSet::Plain;
}

bool IsSharedNatureDebris(CollectableMeshType type) {
    const auto value = static_cast<int32_t>(type);
    // Relies on the plain trees and stones being contiguous, 10 to 17. StoneLightYellow (44) lies
    // outside and gives false.
    return value >= static_cast<int32_t>(CollectableMeshType::TreeBlue) &&
           value <= static_cast<int32_t>(CollectableMeshType::StoneYellow);
}

} // namespace game
