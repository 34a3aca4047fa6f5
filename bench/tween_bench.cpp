// Cost of the tween phase of a frame with 5,000 running tweens: half of them move transforms (written
// straight into the transform), half tween floats through a getter and a setter. Every tween loops for
// ever back and forth, so each frame advances, eases and applies all 5,000. Reported per frame, per tween,
// and as the share of a 60 Hz frame budget (16.7 ms) the tween phase alone takes.
#include "engine/backend/HeadlessHost.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace engine;

constexpr int TWEENS = 5000;
constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

void BM_TweenUpdate(benchmark::State& state) {
    HeadlessHost host;
    Tween::SetCapacity(6000, 6000);
    std::vector<float> values(TWEENS / 2, 0.0f);
    for (int i = 0; i < TWEENS / 2; ++i) {
        const float seconds = 0.5f + 0.1f * static_cast<float>(i % 11);
        Transform& transform = SceneObject::Create("Mover")->transform();
        Tween::Move(transform, {static_cast<float>(i % 50), 1, static_cast<float>(i / 50)}, seconds)
            .SetLoops(-1, LoopType::Yoyo);
        float* value = &values[static_cast<size_t>(i)];
        Tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1, seconds)
            .SetEase(Ease::InOutCubic)
            .SetLoops(-1, LoopType::Yoyo);
    }
    host.Step(); // every tween has read its start values
    TweenManager& manager = host.engine().GetOrAddModule<TweenManager>();
    if (manager.TweenCount() != TWEENS) {
        state.SkipWithError("not every tween is running");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        manager.Update(FRAME_SECONDS, FRAME_SECONDS);
        total += Clock::now() - start;
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations());
    const double msPerFrame = std::chrono::duration<double, std::milli>(total).count() / frames;
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["ns_per_tween"] = msPerFrame * 1e6 / TWEENS;
    state.counters["frame_budget_ratio"] = msPerFrame / FRAME_BUDGET_MS;
    state.counters["tweens"] = TWEENS;
}

BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
