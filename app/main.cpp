#include "app/CommandLine.h"
#include "app/ShowcaseScene.h"
#include "app/bot/AutoplayBot.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/files/DataFolder.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "game/flow/GameManager.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/DemolitionRehearsal.h"
#include "game/scenes/GameBuild.h"
#include "game/scenes/StageLoader.h"

#include <fmt/core.h>

#include <cstdlib>
#include <iostream>

namespace {

// Ten simulated seconds when no frame count is given.
constexpr int DEFAULT_HEADLESS_FRAMES = 600;
// Four simulated hours: far beyond what the bot needs for every shipped stage.
constexpr int AUTOPLAY_FRAME_BOUND = 4 * 3600 * 60;

/// Holds a finger in the middle of the play area once a stage has opened (development): the first
/// press starts the level and the car drives for as long as it is held.
class FingerHolder {
public:
    explicit FingerHolder(bool enabled) : enabled_(enabled) {}

    void AfterFrame() {
        // A player sees the stage before touching it: wait until it has started up.
        if (!enabled_ || held_ || !game::RoadManager::IsStageReady()) {
            return;
        }
        held_ = true;
        const engine::Vector2 middle{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.4f};
        engine::Input::InjectTouch(HELD_FINGER, engine::TouchPhase::Began, middle);
    }

private:
    static constexpr int HELD_FINGER = 7;
    bool enabled_;
    bool held_ = false;
};

/// Prints a line whenever a scene opens and one status line per simulated second.
class StatusReporter {
public:
    StatusReporter(engine::Engine& engine, const game::GameBuild& build, bool statusLines = true)
        : engine_(engine), build_(build), statusLines_(statusLines) {
        engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene& scene) { Opened(scene); });
    }

    void AfterFrame() {
        if (!statusLines_ || engine::Time::timeAsDouble() + 1e-9 < nextReport_) {
            return;
        }
        nextReport_ += 1;
        const engine::Scene& scene = engine::SceneManager::GetActiveScene();
        const char* level = !game::GameManager::instance                 ? "none"
                            : game::GameManager::instance->isLevelActive ? "running"
                                                                         : "waiting for a tap";
        fmt::print("[game] t={:.2f}s frame={} scene={} '{}' objects={} level={}\n", engine::Time::time(),
                   engine::Time::frameCount(), scene.buildIndex(), scene.name(), engine_.ObjectCount(),
                   level);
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
    bool statusLines_;
    double nextReport_ = 1;
};

game::StageOptions StageOptionsOf(const app::Options& options) {
    return {.dev = options.dev, .autoDemolishInterval = options.devDemolish};
}

/// Sets the build list and opens the first scene: the entry scene, a stage file, or the showcase.
/// False when the stage file is refused (its faults are logged).
bool OpenFirstScene(const app::Options& options, const game::GameBuild& build) {
    if (options.scene == "showcase") {
        engine::SceneManager::LoadScene(app::ShowcaseSceneBuilder());
        return true;
    }
    engine::SceneManager::SetBuildList(build.scenes);
    if (!options.stage.empty()) {
        engine::SceneBuilder single;
        if (!game::MakeSingleStageScene(options.stage, build, single, StageOptionsOf(options))) {
            return false;
        }
        engine::SceneManager::LoadScene(std::move(single));
        return true;
    }
    engine::SceneManager::LoadScene(0);
    return true;
}

/// A window is there to open when a display is, or when a screenshot asks for one (the host then
/// starts a virtual display).
bool WantsWindow(const app::Options& options) {
    if (options.headless) {
        return false;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !options.screenshot.empty() || (display != nullptr && *display) ||
           (wayland != nullptr && *wayland);
}

int Run(const app::Options& options) {
    const std::string content =
        options.contentDir.empty() ? game::DefaultContentFolder() : options.contentDir;
    if (!options.validate.empty()) {
        return game::ValidateStageFiles(options.validate, std::cout) ? 0 : 1;
    }
    if (!options.rehearse.empty()) {
        return game::RehearseStageFiles(options.rehearse, std::cout) ? 0 : 1; // runs its own engine contexts
    }
    const std::string dataFolder = options.dataDir.empty() ? engine::DefaultDataFolder() : options.dataDir;
    const game::GameBuild build =
        options.scene.empty()
            ? game::MakeGameBuild(content, StageOptionsOf(options))
            : game::GameBuild{};
    if (options.scene.empty() && build.stageFiles.empty()) {
        engine::Log::Error("No playable stage in '{}'; nothing to run", content);
        return 1;
    }

    if (WantsWindow(options)) {
        engine::WindowOptions window;
        window.frames = options.frames.value_or(0);
        window.screenshotPath = options.screenshot;
        window.maxFps = options.maxFps;
        window.seed = options.seed;
        window.dataFolder = dataFolder;
        std::unique_ptr<StatusReporter> reporter;
        std::unique_ptr<app::AutoplayBot> bot;
        FingerHolder finger(options.devHold);
        bool opened = true;
        const int code = engine::RunWindowed(
            window,
            [&] {
                reporter =
                    std::make_unique<StatusReporter>(engine::Engine::Current(), build, !options.autoplay);
                if (options.autoplay) {
                    bot = std::make_unique<app::AutoplayBot>(app::AutoplayBot::Options{.out = &std::cout});
                }
                opened = OpenFirstScene(options, build);
            },
            [&] {
                if (reporter) {
                    reporter->AfterFrame();
                }
                if (bot) {
                    bot->AfterFrame();
                }
                finger.AfterFrame();
            });
        return opened ? code : 1;
    }
    if (!options.headless) {
        engine::Log::Info("No display to open a window on; running headless.");
    }

    // Without a display and without arguments there is nobody to play: the bot plays.
    const bool autoplay = options.autoplay || options.noArguments;
    engine::HeadlessHost host({.seed = options.seed, .dataFolder = dataFolder});
    engine::Engine& engine = host.engine();
    StatusReporter reporter(engine, build, !autoplay);
    FingerHolder finger(options.devHold);
    std::unique_ptr<app::AutoplayBot> bot;
    if (autoplay) {
        bot = std::make_unique<app::AutoplayBot>(app::AutoplayBot::Options{.out = &std::cout});
    }
    if (!OpenFirstScene(options, build)) {
        return 1;
    }
    // The bot plays until every stage of the run has been cleared once, within a generous bound.
    const size_t stagesToClear = options.stage.empty() ? build.stageFiles.size() : 1;
    const int frames = options.frames.value_or(autoplay ? AUTOPLAY_FRAME_BOUND : DEFAULT_HEADLESS_FRAMES);
    int ran = 0;
    for (; ran < frames; ++ran) {
        host.Step();
        reporter.AfterFrame();
        finger.AfterFrame();
        if (bot) {
            bot->AfterFrame();
            if (!options.frames && bot->clearedStages().size() >= stagesToClear) {
                ++ran;
                break;
            }
        }
    }
    if (bot) {
        const auto& cleared = bot->clearedStages();
        fmt::print("[bot] {} of {} stages cleared in {:.0f} s of play\n", cleared.size(), stagesToClear,
                   engine::Time::time());
        if (!options.frames && cleared.size() < stagesToClear) {
            engine::Log::Error("The bot did not clear every stage within {} frames", frames);
            return 1;
        }
    }
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    fmt::print("[game] done: {} frames, {:.2f} s simulated, in scene {} '{}' ({}), data in {}\n", ran,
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
