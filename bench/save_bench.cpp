// The text of the save records the game writes most: the pieces lying on the roads (hundreds of entries,
// written whole about once a simulated second while pieces are picked up) and the damaged breakables.

#include "engine/serialize/JsonRecord.h"
#include "game/collect/CollectableData.h"
#include "game/grid/GridData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

game::CollectableData PiecesOnTheRoads(int count) {
    game::CollectableData data;
    for (int i = 0; i < count; ++i) {
        data.roadData.push_back({.price = 3 + i % 7,
                                 .collectableTypeIndex = 20 + i % 13,
                                 .collectableRoadPos = {.x = i % 37 - 18, .y = i / 37 - 6}});
    }
    return data;
}

game::GridData DamagedBreakables(int count) {
    game::GridData data;
    for (int i = 0; i < count; ++i) {
        data.removedBreakablePoses.push_back({i % 29 - 14, i / 29 - 14});
        // Whole hits and a few fractions (a buffed hammer), as the stages' damage comes out.
        const float damage =
            i % 5 == 0 ? 12.5f + static_cast<float>(i) * 0.3f : static_cast<float>(6 + i % 40);
        data.breakableObjects.push_back({.takenDamage = damage, .breakablePos = {i % 31 - 15, i / 31 - 15}});
    }
    return data;
}

template <class Record> void RecordText(benchmark::State& state, const Record& record) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = engine::ToJsonText(record);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PiecesOnTheRoadsText(benchmark::State& state) {
    RecordText(state, PiecesOnTheRoads(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PiecesOnTheRoadsText)->Arg(430)->Unit(benchmark::kMicrosecond);

void BM_DamagedBreakablesText(benchmark::State& state) {
    RecordText(state, DamagedBreakables(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DamagedBreakablesText)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
