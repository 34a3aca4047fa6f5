#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Scene.h"
#include "game/demolition/BreakableFactory.h"
#include "game/demolition/BreakableObject.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageScene.h"
#include "tests/support/PlaceholderBreakable.h"
#include "tests/support/StageHarness.h"

#include <string>
#include <vector>

namespace game::test {

/// Puts the real breakable of its kind where the stage builder put a placeholder, as the builder itself
/// does once it makes real breakables (a cell without a placeholder is left alone).
inline void SwapInBreakableObjects(StageBuild& build) {
    for (const engine::Ref<GridCell>& cellRef : build.objects.cells) {
        GridCell& cell = *cellRef;
        const auto* placeholder = dynamic_cast<const PlaceholderBreakable*>(cell.GetCellElement());
        if (placeholder == nullptr) {
            continue;
        }
        const BreakableKindDef kind = placeholder->kind;
        cell.RemoveCellElementOnLevelLoad();
        engine::SceneObject* object = engine::SceneObject::Create(kind.id, &cell.transform());
        object->transform().SetPosition(cell.transform().position());
        cell.LinkSceneElement(*AddBreakableObject(*object, kind));
    }
}

inline void InstallLevelProgressSaver(StageBuild& build) {
    build.scene.Create("LevelProgressSaver")->AddComponent<LevelProgressSaver>();
}

/// What the road does for the grid in a stage's start-up, for stages without one: once the saved cells are
/// back, the saved destroyed breakables are replayed.
class RoadStandIn : public engine::Component {
protected:
    void Start() override { StartRoutine(ReplayWhenRestored()); }

private:
    engine::Routine ReplayWhenRestored() {
        co_await engine::WaitUntil([] {
            const GridManager* grid = GridManager::instance.Get();
            return grid == nullptr || grid->savedGridRestored();
        });
        if (GridManager* grid = GridManager::instance.Get()) {
            grid->RestoreDestroyedBreakables();
        }
    }
};

inline void InstallRoadStandIn(StageBuild& build) {
    build.scene.Create("RoadStandIn")->AddComponent<RoadStandIn>();
}

/// The managers a grid test needs, in stage order: the saver, real breakables, the grid manager, and the
/// road's part of the restore.
inline std::vector<StageInstaller> GridStageManagers() {
    return {&InstallLevelProgressSaver, &SwapInBreakableObjects, &InstallGrid, &InstallRoadStandIn};
}

/// A stage of two rings round a 4 x 4 centre (8 x 8, x and y from -4 to 3), every ring cell holding a
/// house except, with `isolatedHouse`, the cells round (2, 0), whose house then has eight free neighbours.
inline StageDef TwoRingStage(bool isolatedHouse = false) {
    std::vector<std::string> map = {"AAAAAAAA", // y = 3
                                    "AAAAAAAA", // y = 2
                                    "AA....AA", // y = 1
                                    "AA....AA", // y = 0
                                    "AA....AA", // y = -1
                                    "AA....AA", // y = -2
                                    "AAAAAAAA", // y = -3
                                    "AAAAAAAA"};
    if (isolatedHouse) {
        map[2] = "AA......";
        map[3] = "AA....A.";
        map[4] = "AA......";
    }
    return {.name = "Two rings",
            .theme = DebrisSet::Plain,
            .gridSide = 8,
            .centreSide = 4,
            .legend = {{"A", "house_blue"}},
            .map = std::move(map),
            .levelGridData = {.name = "Two_LayerData", .gridLayerData = {{1, 1.5f, 1.2f}, {2, 2.5f, 1.4f}}}};
}

/// An empty stage of the given sides with the given layer table.
inline StageDef EmptyStage(int32_t gridSide, int32_t centreSide, LevelGridDataSO table) {
    return {.name = "Empty",
            .theme = DebrisSet::Plain,
            .gridSide = gridSide,
            .centreSide = centreSide,
            .legend = {},
            .map = std::vector<std::string>(static_cast<size_t>(gridSide),
                                            std::string(static_cast<size_t>(gridSide), '.')),
            .levelGridData = std::move(table)};
}

/// The real breakable in a cell of a built stage, or null.
inline BreakableObject* BreakableAt(const StageSceneObjects& objects, engine::Vector2Int position) {
    const GridCell* cell = objects.CellAt(position);
    return cell != nullptr ? dynamic_cast<BreakableObject*>(cell->GetCellElement()) : nullptr;
}

/// One hammer blow as the car deals it: the damage, then the grid's record of a breakable still standing.
inline void Hammer(BreakableObject& breakable, float damage, engine::Transform* damageGiver = nullptr) {
    breakable.TakeDamage(damage, damageGiver);
    if (breakable.IsValidTarget()) {
        GridManager::instance->InvokeBreakableObjectHitEvent(&breakable);
    }
}

} // namespace game::test
