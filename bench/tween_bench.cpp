// Cost of the tween phase of a frame with 5,000 running tweens: half of them move transforms (written
// straight into the transform), half tween floats through a getter and a setter. Every tween loops for
// ever back and forth, so each frame advances, eases and applies all 5,000. Reported per frame, per tween,
// and as the share of a 60 Hz frame budget (16.7 ms) the tween phase alone takes.
//
// BM_TweenFlights is the other shape a frame has in the game: short-lived interface tweens made and killed
// all the time, many of them waiting out a delay, each ending in an on-complete that starts the next leg.
// Every frame 8 icons start a flight: a pop of the scale, then a move out (out-back); its on-complete
// starts a delayed move home (out-cubic) and a delayed shrink, and the move home's on-complete starts the
// icon's next flight. About 2 seconds a flight, so some 230 tweens live at once, a third of them in their
// delays. Reported per frame and per live tween.
#include "engine/backend/HeadlessHost.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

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

constexpr int ICONS = 128;
constexpr int STARTS_PER_FRAME = 8;

/// One icon's flights, restarted from the last leg's on-complete for as long as the benchmark runs.
struct Flight {
    RectTransform* rect = nullptr;
    int legs = 0;

    void Start() {
        rect->transform().SetLocalScale({0, 0, 0});
        rect->SetAnchoredPosition({0, 0});
        Tween::Scale(*rect, 1.0f, 0.15f);
        const float side = static_cast<float>(legs % 7) - 3.0f;
        Tween::AnchorMove(*rect, {40.0f * side, 60.0f}, 0.5f + 0.02f * side)
            .SetEase(Ease::OutBack)
            .OnComplete([this] { Home(); });
    }

    void Home() {
        const float delay = 0.3f + 0.05f * static_cast<float>(legs % 5);
        ++legs;
        Tween::AnchorMove(*rect, {0, 400}, 0.6f).SetDelay(delay).SetEase(Ease::OutCubic).OnComplete([this] {
            Start();
        });
        Tween::Scale(*rect, 0.0f, 0.3f).SetDelay(delay + 0.4f);
    }
};

void BM_TweenFlights(benchmark::State& state) {
    HeadlessHost host;
    Tween::SetCapacity(400, 50);
    TweenManager& manager = host.engine().GetOrAddModule<TweenManager>();
    std::vector<Flight> flights(ICONS);
    for (Flight& flight : flights) {
        flight.rect = &RectTransform::Of(*SceneObject::Create("Icon"));
    }
    // The flights start a few a frame, as bursts do, and settle into a steady stream.
    for (int i = 0; i < ICONS; ++i) {
        flights[static_cast<size_t>(i)].Start();
        if (i % STARTS_PER_FRAME == STARTS_PER_FRAME - 1) {
            manager.Update(FRAME_SECONDS, FRAME_SECONDS);
        }
    }
    for (int i = 0; i < 240; ++i) {
        manager.Update(FRAME_SECONDS, FRAME_SECONDS);
    }

    int64_t live = 0;
    for (auto _ : state) {
        manager.Update(FRAME_SECONDS, FRAME_SECONDS);
        live += manager.TweenCount();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["tweens"] = static_cast<double>(live) / frames;
    state.counters["ns_per_tween"] = benchmark::Counter(
        static_cast<double>(live), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_TweenFlights)->Unit(benchmark::kMicrosecond);

} // namespace
