// One rebuild of a stretch of the road loop on the largest shipped stage, with the loop already pushed out
// to the outer rings by a demolition rehearsal (the longest loops of the game), as a ratio to the 16.7 ms
// frame budget. A rebuild takes out the stretch's tiles, searches the new way, places its tiles and turns
// those its changes reach, rebuilds the path (finding the car on it) and runs the ending check.
#include "game/grid/GridCell.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/DemolitionRehearsal.h"
#include "game/scenes/GameBuild.h"
#include "game/scenes/StageLoader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace game;

constexpr double FRAME_BUDGET_MS = 16.7;

/// The shipped stage with the largest grid.
StageLoadResult LargestStage() {
    StageLoadResult largest;
    for (const std::string& file : ListStageFiles(DefaultContentFolder() + "/stages")) {
        StageLoadResult loaded = LoadStage(file);
        if (loaded.ok() && loaded.stage.gridSide > largest.stage.gridSide) {
            largest = std::move(loaded);
        }
    }
    return largest;
}

/// An entry k whose stretch k, k + 1, k + 2 runs straight, so that rebuilding it lays the same cells again.
int32_t StraightStretch(const std::vector<engine::Ref<GridCell>>& loop) {
    const auto count = static_cast<int32_t>(loop.size());
    for (int32_t k = 0; k + 2 < count; ++k) {
        const engine::Vector2Int a = loop[static_cast<size_t>(k)]->gridPosition();
        const engine::Vector2Int b = loop[static_cast<size_t>(k + 1)]->gridPosition();
        const engine::Vector2Int c = loop[static_cast<size_t>(k + 2)]->gridPosition();
        if (b - a == c - b) {
            return k;
        }
    }
    return -1;
}

void BM_RoadRegenerationOnLargestStage(benchmark::State& state) {
    const StageLoadResult stage = LargestStage();
    if (!stage.ok() || stage.stage.gridSide == 0) {
        state.SkipWithError("no shipped stage loads");
        return;
    }
    DemolitionRehearsal rehearsal(stage.stage, stage.breakables);
    if (!rehearsal.Begin()) {
        state.SkipWithError("the stage laid no road");
        return;
    }
    // Out to about nine tenths of the outer ring's length, short of the end of the level.
    const auto outerRing = static_cast<size_t>(4 * stage.stage.gridSide - 4);
    RoadManager& roads = *rehearsal.roads();
    while (roads.roads().size() < outerRing * 9 / 10 && rehearsal.Step()) {
    }
    const size_t loopLength = roads.roads().size();
    const int32_t k = StraightStretch(roads.roads());
    if (k < 0 || !rehearsal.report().errors.empty()) {
        state.SkipWithError("no straight stretch to rebuild, or the rehearsal logged errors");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (auto _ : state) {
        const auto start = Clock::now();
        roads.GenerateRoad(k, k + 2);
        spent += Clock::now() - start;
    }
    if (roads.roads().size() != loopLength) {
        state.SkipWithError("the rebuild changed the loop");
        return;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
    state.counters["loop_cells"] = static_cast<double>(loopLength);
    state.counters["ms_per_rebuild"] = ms;
    state.counters["frame_budget_ratio"] = ms / FRAME_BUDGET_MS;
}

BENCHMARK(BM_RoadRegenerationOnLargestStage)->Unit(benchmark::kMicrosecond);

} // namespace
