/*
 * Keeps a sliding window of frame timings and joins their averages with live counts from the
 * engine, the tweens, the pools and the grid. AddFrame feeds the window, and Read sums it afresh
 * on each call, so there are no running totals to keep in step. A manager that is absent leaves
 * its fields at their defaults.
 */
#include "app/dev/FrameStats.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/grid/GridManager.h"
#include "game/toolkit/PoolingManager.h"

#include <algorithm>

namespace app::dev {

void FrameStats::AddFrame(const FrameSample& sample) {
    if (samples_.size() >= WINDOW) {
        samples_.pop_front();
    }
    samples_.push_back(sample);
}

FrameReadout FrameStats::Read() const {
    FrameReadout out;
    double logic = 0;
    double render = 0;
    double frame = 0;
    for (const FrameSample& sample : samples_) {
        logic += sample.logicSeconds;
        render += sample.renderSeconds;
        frame += sample.frameSeconds;
    }
    if (!samples_.empty()) {
        const double n = static_cast<double>(samples_.size());
        // Frames over total time, not a mean of single rates: frames of 10 ms and 30 ms give 2 /
        // 0.04 = 50.
        out.fps = frame > 0 ? n / frame : 0;
        out.logicMs = logic / n * 1000;
        out.renderMs = render / n * 1000;
        // Clamped so that logic and render times adding up to more than the frame never show as a
        // negative rest.
        out.restMs = std::max(0.0, (frame - logic - render) / n * 1000);
    }

    engine::Engine& engine = engine::Engine::Current();
    out.objects = engine.ObjectCount();
    if (const auto* tweens = engine.GetModule<engine::TweenManager>()) {
        out.tweens = tweens->TweenCount();
        out.sequences = tweens->SequenceCount();
    }
    out.routines = engine.routines().RunningCount();
    if (const game::PoolingManager* pooling = game::PoolingManager::instance.Get()) {
        for (const auto& recipe : pooling->GetPoolRecipes()) {
            if (recipe == nullptr) {
                continue;
            }
            if (const game::Pool* pool = pooling->GetPool(*recipe)) {
                ++out.pools;
                out.pooledWaiting += pool->queuedCount();
            }
        }
    }
    out.timeScale = engine::Time::timeScale();
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    out.scene = scene.name();
    out.buildIndex = scene.buildIndex();
    if (const game::GridManager* grid = game::GridManager::instance.Get()) {
        out.ringsFinished = grid->lastFinishedLayerNo();
        // Each ring adds a cell on both sides of the centre: sizes 21 and 5 give (21 - 5) / 2 = 8.
        out.rings = std::max(0, (grid->totalGridSize() - grid->centerGridSize()) / 2);
    }
    return out;
}

} // namespace app::dev
