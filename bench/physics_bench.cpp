// Cost of one hammer-sized sphere overlap (radius 1) among 2,000 colliders spread over a city, against a
// plain scan of the same colliders in the same run (counters hash_ns_per_query, scan_ns_per_query and
// their ratio scan_over_hash); and the once-per-frame pose read that the hash pays for
// moving objects. The scan is given every advantage (world shapes read beforehand, bounds checked first),
// so the ratio is the least the hash saves.
#include "engine/backend/HeadlessHost.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

using namespace engine;

constexpr float QUERY_RADIUS = 1.0f;
constexpr int QUERY_POINTS = 1024;

struct City {
    std::vector<SceneObject*> objects;
    std::vector<Vector3> queryPoints;
};

/// `count` spheres (radius 0.3..1) and turned boxes (edges 0.5..2) over side x side units, up to 2 high.
City BuildCity(RandomSource& random, float side, int count) {
    City city;
    for (int i = 0; i < count; ++i) {
        SceneObject* object = SceneObject::Create("C");
        object->transform().SetPosition(
            {random.Range(-side / 2, side / 2), random.Range(0.0f, 2.0f), random.Range(-side / 2, side / 2)});
        object->transform().SetRotation(Quaternion::Euler(0, random.Range(0.0f, 360.0f), 0));
        if (i % 2 == 0) {
            object->AddComponent<SphereCollider>(Vector3{}, random.Range(0.3f, 1.0f));
        } else {
            object->AddComponent<BoxCollider>(
                Vector3{},
                Vector3{random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f)});
        }
        city.objects.push_back(object);
    }
    for (int i = 0; i < QUERY_POINTS; ++i) {
        city.queryPoints.push_back(
            {random.Range(-side / 2, side / 2), 0.5f, random.Range(-side / 2, side / 2)});
    }
    return city;
}

void BM_SphereOverlapAgainstBruteForce(benchmark::State& state) {
    HeadlessHost host;
    const City city =
        BuildCity(host.engine().random(), static_cast<float>(state.range(0)), int(state.range(1)));
    std::vector<WorldShape> shapes;
    std::vector<Bounds> bounds;
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        shapes.push_back(collider->worldShape());
        bounds.push_back(shapes.back().bounds());
    }
    PhysicsWorld& world = Physics::world();
    std::array<Collider*, 256> buffer{};
    world.SyncTransforms(); // the frame's pose read, outside the timed queries

    // Each iteration runs one batch of hashed queries and then the same batch as scans, so that each method
    // keeps its own data warm, as a run of hammer probes in one frame would.
    constexpr int BATCH = 64;
    using Clock = std::chrono::steady_clock;
    Clock::duration hashTime{};
    Clock::duration scanTime{};
    long long hashHits = 0;
    long long scanHits = 0;
    size_t first = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int q = 0; q < BATCH; ++q) {
            const Vector3& center = city.queryPoints[(first + q) % city.queryPoints.size()];
            const int found = world.OverlapSphere(center, QUERY_RADIUS, buffer.data(), int(buffer.size()),
                                                  Physics::AllLayers, QueryTriggerInteraction::UseGlobal);
            benchmark::DoNotOptimize(buffer.data());
            hashHits += found;
        }
        const auto t1 = Clock::now();
        for (int q = 0; q < BATCH; ++q) {
            const Vector3& center = city.queryPoints[(first + q) % city.queryPoints.size()];
            const WorldShape query = WorldShape::Sphere(center, QUERY_RADIUS);
            const Bounds reach = query.bounds();
            for (size_t i = 0; i < shapes.size(); ++i) {
                if (bounds[i].Intersects(reach) && ShapesOverlap(query, shapes[i])) {
                    ++scanHits;
                }
            }
            benchmark::DoNotOptimize(scanHits);
        }
        const auto t2 = Clock::now();
        hashTime += t1 - t0;
        scanTime += t2 - t1;
        first += BATCH;
    }
    if (hashHits != scanHits) {
        state.SkipWithError("the hash and the scan disagree");
        return;
    }
    const double queries = static_cast<double>(state.iterations()) * BATCH;
    const double hashNs = std::chrono::duration<double, std::nano>(hashTime).count() / queries;
    const double scanNs = std::chrono::duration<double, std::nano>(scanTime).count() / queries;
    state.counters["hash_ns_per_query"] = hashNs;
    state.counters["scan_ns_per_query"] = scanNs;
    state.counters["scan_over_hash"] = scanNs / hashNs;
    state.counters["hits_per_query"] = static_cast<double>(hashHits) / queries;
}

/// The pose read at the first query of a frame: every collider's transform, and re-hashing the movers.
void BM_FramePoseRead(benchmark::State& state) {
    HeadlessHost host;
    const City city = BuildCity(host.engine().random(), 100, 2000);
    PhysicsWorld& world = Physics::world();
    const bool moving = state.range(0) != 0;
    float step = 0.05f;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            for (SceneObject* object : city.objects) {
                object->transform().Translate({step, 0, 0});
            }
            step = -step;
            state.ResumeTiming();
        }
        world.SyncTransforms();
    }
    state.counters["ns_per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// One hammer-sized query among 2,000 colliders with the development tools' query recording off (a release
/// run: one compare) and on (what a --dev run with the query gizmos pays per query).
void BM_SphereOverlapRecording(benchmark::State& state) {
    HeadlessHost host;
    const City city = BuildCity(host.engine().random(), 100, 2000);
    PhysicsWorld& world = Physics::world();
    world.SetQueryRecording(state.range(0) != 0 ? 256 : 0);
    std::array<Collider*, 64> results{};
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        const Vector3& at = city.queryPoints[next++ % city.queryPoints.size()];
        hits += Physics::OverlapSphere(at, QUERY_RADIUS, results.data(), static_cast<int>(results.size()));
    }
    benchmark::DoNotOptimize(hits);
    state.counters["ns_per_query"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 2,000 colliders over a sparse and a dense city; then ten times as many at the sparse density, where the
// query should cost the same and the scan ten times more.
BENCHMARK(BM_SphereOverlapAgainstBruteForce)
    ->Args({100, 2000})
    ->Args({40, 2000})
    ->Args({316, 20000})
    ->ArgNames({"citySide", "colliders"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePoseRead)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereOverlapRecording)->Arg(0)->Arg(1)->ArgName("recording");

} // namespace
