#include "app/CommandLine.h"
#include "app/SampleScene.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"

#include <fmt/core.h>

namespace {

// Ten simulated seconds when no frame count is given.
constexpr int DEFAULT_HEADLESS_FRAMES = 600;

int Run(const app::Options& options) {
    if (!options.headless) {
        engine::Log::Warning("This build has no window yet; running headless.");
    }
    engine::HeadlessHost host({.seed = options.seed,
                               .dataFolder = options.dataDir.empty() ? engine::DefaultDataFolder() : options.dataDir});
    engine::Engine& engine = host.engine();

    engine::StoredSettings& settings = engine.settings();
    const int run = settings.GetInt("sample_runs", 0) + 1;
    settings.SetInt("sample_runs", run);
    if (!settings.LastError().empty()) {
        engine::Log::Error("Could not store the run count: {}", settings.LastError());
    }

    app::SampleStats stats;
    engine::SceneManager::SetBuildList({app::MakeSampleScene(stats)});
    engine::SceneManager::LoadScene(0);

    const int frames = options.frames.value_or(DEFAULT_HEADLESS_FRAMES);
    host.StepFrames(frames);
    fmt::print("[sample] done: run {} ({}), {} frames, {:.2f} s simulated, spawned {}, destroyed {}, data in {}\n",
               run, options.dev ? "dev" : "release", frames, engine::Time::time(), stats.spawned, stats.destroyed,
               engine.dataFolder());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (parsed.exitCode) {
        return *parsed.exitCode;
    }
    try {
        return Run(parsed.options);
    } catch (const std::exception& e) {
        engine::Log::Error("demolition stopped: {}", e.what());
        return 1;
    }
}
