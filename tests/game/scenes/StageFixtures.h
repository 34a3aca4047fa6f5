/*
 * Supplies a small catalog, a stage that is valid against it and the path of the content folder.
 * Both definitions are returned by value, so a test can alter its copy freely. Tests quote their
 * ids, sizes and cells in expected fault texts, so a change here has to be carried over there.
 */
#pragma once

#include "game/grid/BreakableKindDef.h"
#include "game/scenes/StageDef.h"

#include <filesystem>
#include <string>

namespace game::test {

/// A few breakable kinds of different sets and sorts.
inline BreakableCatalog SmallCatalog() {
    // The tower throws Set4 debris, so a Plain stage that names it gets a fault.
    return {.kinds = {
                {.id = "house_blue", .maxHealth = 30, .collectableType = CollectableMeshType::BuildingBlue},
                {.id = "house_red", .maxHealth = 45, .collectableType = CollectableMeshType::BuildingRed},
                {.id = "tree_green", .maxHealth = 8, .collectableType = CollectableMeshType::TreeGreen},
                {.id = "pine", .maxHealth = 12, .collectableType = CollectableMeshType::Set4_Tree},
                {.id = "tower", .maxHealth = 80, .collectableType = CollectableMeshType::Set4_Building3},
                {.id = "crystal",
                 .maxHealth = 40,
                 .collectablePrice = 5,
                 .collectableType = CollectableMeshType::StoneYellow,
                 .coin = true},
            }};
}

/// A valid plain stage of one ring (6 x 6 round a 4 x 4 centre): x from -3 to 2, y from -3 to 2.
inline StageDef SmallStage() {
    // The first row is the highest y, so its first character is cell (-3, 2). The ring has 36 - 16
    // = 20 cells, of which the last corner stays empty.
    return {.name = "Small",
            .theme = DebrisSet::Plain,
            .gridSide = 6,
            .centreSide = 4,
            .legend = {{"A", "house_blue"}, {"B", "house_red"}, {"t", "tree_green"}, {"$", "crystal"}},
            .map = {"AAtBBB", //
                    "A....B", //
                    "t....$", //
                    "t....B", //
                    "A....B", //
                    "AAAtt."},
            .levelGridData = {.name = "Small_LayerData", .gridLayerData = {{1, 1.0f, 1.0f}}}};
}

/// The repository's content folder.
inline std::filesystem::path ContentFolder() {
    // The four steps lead from this header through scenes, game and tests to the root; moving the
    // header to another depth changes their number.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "content";
}

} // namespace game::test
