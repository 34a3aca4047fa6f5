#include "app/CommandLine.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/GameManager.h"
#include "game/scenes/GameBuild.h"
#include "game/scenes/StageLoader.h"

#include <fmt/core.h>

#include <iostream>

namespace {

// Ten simulated seconds when no frame count is given.
constexpr int DEFAULT_HEADLESS_FRAMES = 600;

/// Prints a line whenever a scene opens and one status line per simulated second.
class StatusReporter {
public:
    StatusReporter(engine::Engine& engine, const game::GameBuild& build) : engine_(engine), build_(build) {
        engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene& scene) { Opened(scene); });
    }

    void AfterFrame() {
        if (engine::Time::timeAsDouble() + 1e-9 < nextReport_) {
            return;
        }
        nextReport_ += 1;
        const engine::Scene& scene = engine::SceneManager::GetActiveScene();
        const char* level = !game::GameManager::instance             ? "none"
                            : game::GameManager::instance->isLevelActive ? "running"
                                                                          : "waiting for a tap";
        fmt::print("[game] t={:.2f}s frame={} scene={} '{}' objects={} level={}\n", engine::Time::time(),
                   engine::Time::frameCount(), scene.buildIndex(), scene.name(), engine_.ObjectCount(), level);
        std::fflush(stdout);
    }

private:
    void Opened(const engine::Scene& scene) {
        const int index = scene.buildIndex();
        if (index == 0) {
            fmt::print("[game] entry scene opened\n");
        } else if (index > 0 && index <= static_cast<int>(build_.stageFiles.size())) {
            fmt::print("[game] opened stage {} '{}' from {}\n", index, scene.name(),
                       build_.stageFiles[static_cast<size_t>(index - 1)]);
        } else {
            fmt::print("[game] opened '{}' outside the build list\n", scene.name());
        }
        std::fflush(stdout);
    }

    engine::Engine& engine_;
    const game::GameBuild& build_;
    double nextReport_ = 1;
};

int Run(const app::Options& options) {
    const std::string content = options.contentDir.empty() ? game::DefaultContentFolder() : options.contentDir;
    if (!options.validate.empty()) {
        return game::ValidateStageFiles(options.validate, std::cout) ? 0 : 1;
    }
    if (!options.headless) {
        engine::Log::Warning("This build has no window yet; running headless.");
    }
    engine::HeadlessHost host({.seed = options.seed,
                               .dataFolder = options.dataDir.empty() ? engine::DefaultDataFolder() : options.dataDir});
    engine::Engine& engine = host.engine();

    const game::GameBuild build = game::MakeGameBuild(engine::JoinPath(content, "stages"));
    if (build.stageFiles.empty()) {
        engine::Log::Error("No playable stage in '{}'; nothing to run", content);
        return 1;
    }
    engine::SceneManager::SetBuildList(build.scenes);
    StatusReporter reporter(engine, build);

    if (!options.stage.empty()) {
        engine::SceneBuilder single;
        if (!game::MakeSingleStageScene(options.stage, single)) {
            return 1;
        }
        engine::SceneManager::LoadScene(std::move(single));
    } else {
        engine::SceneManager::LoadScene(0);
    }

    const int frames = options.frames.value_or(DEFAULT_HEADLESS_FRAMES);
    for (int i = 0; i < frames; ++i) {
        host.Step();
        reporter.AfterFrame();
    }
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    fmt::print("[game] done: {} frames, {:.2f} s simulated, in scene {} '{}' ({}), data in {}\n", frames,
               engine::Time::time(), scene.buildIndex(), scene.name(), options.dev ? "dev" : "release",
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
