// Cost of the engine's frame per component with 10,000 components that have an empty Update, against a
// plain loop of virtual calls over the same components in the same run. The ratio is what matters: the
// engine's bookkeeping should cost little more than the calls themselves.
#include "engine/backend/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace engine;

constexpr int COMPONENTS = 10000;

class Empty : public Component {
public:
    virtual void Tick() { benchmark::ClobberMemory(); }

protected:
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_FrameAgainstPlainVirtualLoop(benchmark::State& state) {
    HeadlessHost host;
    std::vector<Empty*> components;
    components.reserve(COMPONENTS);
    for (int i = 0; i < COMPONENTS; ++i) {
        components.push_back(SceneObject::Create("E")->AddComponent<Empty>());
    }
    host.StepFrames(2); // every Start done, empty hooks dropped

    // The plain loop calls through a member pointer the optimiser cannot see through; a direct call on a
    // known class is speculatively devirtualised and inlined, which would measure no call at all.
    void (Empty::*tick)() = &Empty::Tick;
    benchmark::DoNotOptimize(tick);

    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{};
    Clock::duration plainTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host.Step();
        const auto t1 = Clock::now();
        for (Empty* component : components) {
            (component->*tick)();
        }
        const auto t2 = Clock::now();
        engineTime += t1 - t0;
        plainTime += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * COMPONENTS;
    const double engineNs = std::chrono::duration<double, std::nano>(engineTime).count() / calls;
    const double plainNs = std::chrono::duration<double, std::nano>(plainTime).count() / calls;
    state.counters["engine_ns_per_component"] = engineNs;
    state.counters["plain_ns_per_component"] = plainNs;
    state.counters["ratio"] = engineNs / plainNs;
}

BENCHMARK(BM_FrameAgainstPlainVirtualLoop)->Unit(benchmark::kMicrosecond);

} // namespace
