/*
 * Builds a small scene that runs by itself and exercises spawning, routines, fixed steps and
 * destruction. Spawner keeps creating blocks, each Block falls and destroys itself when its life
 * is over, and Reporter prints the state of the engine. The three classes do not call each other:
 * they meet in the caller's SampleStats, which Spawner and Block count up and Reporter reads.
 */
#include "app/SampleScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"

#include <fmt/core.h>

namespace app {

using namespace engine;

namespace {

/// Turns its object about the vertical axis.
class Spinner : public Component {
public:
    explicit Spinner(float degreesPerSecond) : degreesPerSecond_(degreesPerSecond) {}

protected:
    void Update() override { transform().Rotate(Vector3{0, degreesPerSecond_ * Time::deltaTime(), 0}); }

private:
    float degreesPerSecond_;
};

/// Falls to the ground in fixed steps, waits out its life, then removes its object.
class Block : public Component {
public:
    Block(SampleStats& stats, float life) : stats_(stats), life_(life) {}

protected:
    void Start() override { StartRoutine(Live()); }

    void FixedUpdate() override {
        Vector3 position = transform().position();
        // Speed goes back to zero in the step after the clamp below has put the block at 0. From
        // the spawn height of 4 the fall takes about 0.9 s, less than the shortest life of 1 s.
        velocity_ = position.y > 0 ? velocity_ - 9.81f * Time::deltaTime() : 0;
        position.y = std::max(0.0f, position.y + velocity_ * Time::deltaTime());
        transform().SetPosition(position);
    }

    void OnDestroy() override { ++stats_.destroyed; }

private:
    Routine Live() {
        co_await WaitSeconds(life_);
        Destroy(&sceneObject());
    }

    SampleStats& stats_;
    float life_;
    float velocity_ = 0;
};

/// Drops a block every quarter second at a random spot.
class Spawner : public Component {
public:
    explicit Spawner(SampleStats& stats) : stats_(stats) {}

protected:
    void Start() override { StartRoutine(Spawn()); }

private:
    Routine Spawn() {
        for (;;) {
            co_await WaitSeconds(0.25);
            const Template block{"Block", [this](SceneObject& object) {
                                     object.AddComponent<Spinner>(Random::Range(30.0f, 180.0f));
                                     object.AddComponent<Block>(stats_, Random::Range(1.0f, 3.0f));
                                 }};
            const Vector3 at{Random::Range(-5.0f, 5.0f), 4, Random::Range(-5.0f, 5.0f)};
            Instantiate(block, at, Quaternion::Identity(), &transform());
            ++stats_.spawned;
        }
    }

    SampleStats& stats_;
};

/// Prints one summary line per simulated second.
class Reporter : public Component {
public:
    explicit Reporter(SampleStats& stats) : stats_(stats) {}

protected:
    void Update() override {
        // The tolerance lets a frame whose summed time lands a hair under the whole second,
        // through rounding, still report.
        if (Time::timeAsDouble() + 1e-9 < nextReport_) {
            return;
        }
        // Stepping from the planned time rather than the current one keeps a late frame from
        // shifting the reports after it.
        nextReport_ += 1;
        Engine& engine = Engine::Current();
        fmt::print("[sample] t={:.2f}s frame={} objects={} routines={} spawned={} destroyed={}\n", Time::time(),
                   Time::frameCount(), engine.ObjectCount(), engine.routines().RunningCount(), stats_.spawned,
                   stats_.destroyed);
        std::fflush(stdout);
    }

private:
    SampleStats& stats_;
    double nextReport_ = 1;
};

} // namespace

engine::SceneBuilder MakeSampleScene(SampleStats& stats) {
    // The lambda keeps a reference, so stats must outlive both the builder and the scene built
    // from it.
    return {"Sample", [&stats](Scene& scene) {
                scene.Create("Spawner")->AddComponent<Spawner>(stats);
                scene.Create("Reporter")->AddComponent<Reporter>(stats);
            }};
}

} // namespace app
