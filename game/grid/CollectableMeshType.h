#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

/// The kinds of debris a breakable throws. The values are written into save files: never renumber them,
/// only append.
enum class CollectableMeshType : int32_t {
    BuildingBlue = 0,
    BuildingBrown = 1,
    BuildingBrownDark = 2,
    BuildingGreen = 3,
    BuildingOrange = 4,
    BuildingOrangeDungeon = 5,
    BuildingPurpleBlue = 6,
    BuildingPurple = 7,
    BuildingRedClaret = 8,
    BuildingRed = 9,
    TreeBlue = 10,
    TreeGreen = 11,
    TreeTurqoise = 12,
    TreeYellow = 13,
    StoneBrown = 14,
    StoneGray = 15,
    StoneGreen = 16,
    StoneYellow = 17,
    Set1_Building1 = 18,
    Set1_Building2 = 19,
    Set1_Building3 = 20,
    Set1_Building4 = 21,
    Set1_Building5 = 22,
    Set1_Building6 = 23,
    Set1_Building7 = 24,
    Set1_Building8 = 25,
    Set2_Building1 = 26,
    Set2_Building2 = 27,
    Set2_Building3 = 28,
    Set2_Building4 = 29,
    Set2_Building5 = 30,
    Set2_Building6 = 31,
    Set2_Building7 = 32,
    Set2_Building8 = 33,
    Set2_Cactus = 34,
    Set2_Rock = 35,
    Set3_Building1 = 36,
    Set3_Building2 = 37,
    Set3_Building3 = 38,
    Set3_Building4 = 39,
    Set3_Building5 = 40,
    Set3_Building6 = 41,
    Set3_Building7 = 42,
    Set3_Building8 = 43,
    StoneLightYellow = 44,
    Set4_Building1 = 45,
    Set4_Building2 = 46,
    Set4_Building3 = 47,
    Set4_Building4 = 48,
    Set4_Building5 = 49,
    Set4_Building6 = 50,
    Set4_Building7 = 51,
    Set4_Building8 = 52,
    Set4_Tree = 53,
    Set4_Rock = 54,
    Set5_Building1 = 55,
    Set5_Building2 = 56,
    Set5_Building3 = 57,
    Set5_Building4 = 58,
    Set5_Building5 = 59,
    Set5_Building6 = 60,
    Set5_Building7 = 61,
    Set5_Building8 = 62,
    Set5_Tree = 63,
    Set5_Rock = 64,
};

/// Number of CollectableMeshType values (0 to COLLECTABLE_MESH_TYPE_COUNT - 1, no gaps).
inline constexpr int32_t COLLECTABLE_MESH_TYPE_COUNT = 65;

/// The debris sets a stage's look is drawn from: the plain coloured set, then sets 1 to 5.
enum class DebrisSet : int32_t { Plain = 0, Set1 = 1, Set2 = 2, Set3 = 3, Set4 = 4, Set5 = 5 };

/// Number of DebrisSet values.
inline constexpr int32_t DEBRIS_SET_COUNT = 6;

// --- Names ---

/// The enumerator's name ("BuildingBlue", "Set2_Cactus"); empty for a value outside the enumeration.
std::string_view CollectableMeshTypeName(CollectableMeshType type);
/// The type with exactly that enumerator name, or nothing.
std::optional<CollectableMeshType> ParseCollectableMeshType(std::string_view name);
/// "Plain", "Set1" ... "Set5"; empty for a value outside the enumeration.
std::string_view DebrisSetName(DebrisSet set);
/// The set with exactly that name, or nothing.
std::optional<DebrisSet> ParseDebrisSet(std::string_view name);

// --- Sets ---

/// The set a debris type belongs to (StoneLightYellow is set 3's stone; values outside the enumeration
/// count as Plain).
DebrisSet DebrisSetOf(CollectableMeshType type);
/// True for the plain set's trees and stones (TreeBlue to StoneYellow): nature debris that every set may
/// use, since sets 1 and 3 bring few or no trees and stones of their own.
bool IsSharedNatureDebris(CollectableMeshType type);

} // namespace game
