#pragma once

#include "engine/serialize/RecordFields.h"
#include "game/grid/CollectableMeshType.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The designer values of one kind of breakable (a building, a tree, a stone or a coin object), as
/// content/breakables.json lists them. A stage's legend names kinds by `id`.
struct BreakableKindDef {
    /// Unique name the stages use ("building_blue", "set4_tree", "coin_crystal").
    std::string id{};
    /// Base health, before the cell's layer multiplier.
    float maxHealth = 100;
    /// Base number of collectables over the object's whole life, before the cell's layer multiplier.
    int32_t collectableAmount = 10;
    /// Gold value of one collectable; for a coin object, the base gold paid on every hit.
    int32_t collectablePrice = 1;
    /// The debris it throws.
    CollectableMeshType collectableType = CollectableMeshType::BuildingBlue;
    /// Number of damage stage models, the intact one included (1 means it never shows damage).
    int32_t damageStages = 4;
    /// Turn the model to face the map centre along a grid axis when the stage starts.
    bool rotateTowardsCenter = false;
    /// With rotateTowardsCenter: allow a diagonal facing on an exact diagonal.
    bool canRotateDiagonal = false;
    /// Turn the model anew when its damage stage changes.
    bool updateRotationOnPieceRemoval = false;
    /// Range of the random turn about the vertical axis, degrees.
    float minRandomAngle = 0;
    float maxRandomAngle = 0;
    /// Pays gold on every hit instead of throwing collectables.
    bool coin = false;

    RECORD_FIELDS(BreakableKindDef, id, maxHealth, collectableAmount, collectablePrice, collectableType,
                  damageStages, rotateTowardsCenter, canRotateDiagonal, updateRotationOnPieceRemoval,
                  minRandomAngle, maxRandomAngle, coin)
};

/// Every breakable kind of the game: the content of content/breakables.json.
struct BreakableCatalog {
    std::vector<BreakableKindDef> kinds{};

    RECORD_FIELDS(BreakableCatalog, kinds)

    /// The kind with that id, or null; valid while the catalog is unchanged.
    const BreakableKindDef* Find(std::string_view id) const {
        for (const BreakableKindDef& kind : kinds) {
            if (kind.id == id) {
                return &kind;
            }
        }
        return nullptr;
    }
};

} // namespace game
