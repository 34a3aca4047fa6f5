/*
 * Turns the debris type of a breakable kind into a broad model shape and a main colour. Shape
 * comes from grouped switch cases, with the kind's coin flag taking precedence; colour comes from
 * a table of fixed values, with a computed hue for the numbered set buildings. Nothing is stored
 * between calls, so the same input gives the same look in any order of calls.
 */
#include "game/grid/BreakableLook.h"

#include <cmath>

namespace game {

namespace {

/// Fixed variety per debris type: the models are shared, so they take no random draws.
int32_t Variant(CollectableMeshType type, int32_t modulo) {
    // Consecutive enum values give different remainders, so eight buildings numbered in a row get
    // eight different results with modulo 8.
    return static_cast<int32_t>(type) % modulo;
}

} // namespace

BreakableShape BreakableShapeOf(const BreakableKindDef& kind) {
    // Tested before the debris type, because a coin kind still carries one (BuildingBlue by
    // default) and would otherwise come out as a building.
    if (kind.coin) {
        return BreakableShape::Crystal;
    }
    switch (kind.collectableType) {
    case CollectableMeshType::TreeBlue:
    case CollectableMeshType::TreeGreen:
    case CollectableMeshType::TreeTurqoise:
    case CollectableMeshType::TreeYellow:
    case CollectableMeshType::Set2_Cactus:
    case CollectableMeshType::Set4_Tree:
    case CollectableMeshType::Set5_Tree:
        return BreakableShape::Tree;
    case CollectableMeshType::StoneBrown:
    case CollectableMeshType::StoneGray:
    case CollectableMeshType::StoneGreen:
    case CollectableMeshType::StoneYellow:
    case CollectableMeshType::StoneLightYellow:
    case CollectableMeshType::Set2_Rock:
    case CollectableMeshType::Set4_Rock:
    case CollectableMeshType::Set5_Rock:
        return BreakableShape::Stone;
    // Plain and numbered buildings land here, as does any value without a case: a tree or stone
    // type appended to the enumeration shows as a building until it is listed above.
    default:
        return BreakableShape::Building;
    }
}

engine::Color BreakableColorOf(CollectableMeshType type) {
    switch (type) {
    case CollectableMeshType::BuildingBlue:
        return {0.38f, 0.56f, 0.88f, 1};
    case CollectableMeshType::BuildingBrown:
        return {0.62f, 0.44f, 0.3f, 1};
    case CollectableMeshType::BuildingBrownDark:
        return {0.42f, 0.29f, 0.2f, 1};
    case CollectableMeshType::BuildingGreen:
        return {0.42f, 0.7f, 0.42f, 1};
    case CollectableMeshType::BuildingOrange:
        return {0.95f, 0.6f, 0.28f, 1};
    case CollectableMeshType::BuildingOrangeDungeon:
        return {0.74f, 0.44f, 0.22f, 1};
    case CollectableMeshType::BuildingPurpleBlue:
        return {0.5f, 0.46f, 0.86f, 1};
    case CollectableMeshType::BuildingPurple:
        return {0.62f, 0.38f, 0.72f, 1};
    case CollectableMeshType::BuildingRedClaret:
        return {0.56f, 0.17f, 0.22f, 1};
    case CollectableMeshType::BuildingRed:
        return {0.86f, 0.32f, 0.27f, 1};
    case CollectableMeshType::TreeBlue:
        return {0.3f, 0.5f, 0.8f, 1};
    case CollectableMeshType::TreeGreen:
        return {0.3f, 0.66f, 0.3f, 1};
    case CollectableMeshType::TreeTurqoise:
        return {0.24f, 0.72f, 0.66f, 1};
    case CollectableMeshType::TreeYellow:
        return {0.9f, 0.78f, 0.3f, 1};
    case CollectableMeshType::StoneBrown:
        return {0.55f, 0.42f, 0.32f, 1};
    case CollectableMeshType::StoneGray:
        return {0.6f, 0.6f, 0.62f, 1};
    case CollectableMeshType::StoneGreen:
        return {0.45f, 0.58f, 0.45f, 1};
    case CollectableMeshType::StoneYellow:
        return {0.95f, 0.8f, 0.32f, 1};
    case CollectableMeshType::StoneLightYellow:
        return {0.94f, 0.88f, 0.62f, 1};
    case CollectableMeshType::Set2_Cactus:
        return {0.35f, 0.62f, 0.32f, 1};
    case CollectableMeshType::Set2_Rock:
        return {0.82f, 0.66f, 0.45f, 1};
    case CollectableMeshType::Set4_Tree:
        return {0.2f, 0.48f, 0.3f, 1};
    case CollectableMeshType::Set4_Rock:
        return {0.52f, 0.52f, 0.55f, 1};
    case CollectableMeshType::Set5_Tree:
        return {0.85f, 0.4f, 0.62f, 1};
    case CollectableMeshType::Set5_Rock:
        return {0.4f, 0.38f, 0.5f, 1};
    // Only the numbered set buildings get this far among the enumerated types; the sets' own
    // trees, cactus and rocks have fixed colours above.
    default:
        break;
    }
    // The numbered buildings of sets 1 to 5: each set its own band of hues, each building a step in it.
    const auto set = static_cast<float>(DebrisSetOf(type));
    // The remainder need not start at 0 for a set's first building: Set1_Building1 is 18, which
    // gives 2.
    const auto index = static_cast<float>(Variant(type, 8));
    // The fmod wraps the hue back below 1. Set1_Building1 gets 0.19 + 0.14 = 0.33; Set5_Building8
    // (62, remainder 6) gets 0.95 + 0.42 = 1.37, which wraps to 0.37.
    const float hue = std::fmod(set * 0.19f + index * 0.07f, 1.0f);
    return engine::Color::HSVToRGB(hue, 0.42f, 0.86f);
}

} // namespace game
