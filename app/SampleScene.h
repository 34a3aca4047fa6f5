#pragma once

#include "engine/scene/Scene.h"

#include <cstdint>
#include <functional>

namespace app {

/// Counters of the sample scene, read by its reporter.
struct SampleStats {
    int spawned = 0;
    int destroyed = 0;
};

/// The scene the executable runs until the game's own scenes exist: a spawner drops spinning blocks
/// that fall, live a few seconds and go, and a reporter prints one line per simulated second.
engine::SceneBuilder MakeSampleScene(SampleStats& stats);

} // namespace app
