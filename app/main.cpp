#include "app/CommandLine.h"
#include "app/Session.h"
#include "app/dev/window/DevOverlay.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/log/Log.h"
#include "game/scenes/DemolitionRehearsal.h"
#include "game/scenes/StageLoader.h"

#include <cstdlib>
#include <iostream>

namespace {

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

int RunInWindow(const app::Options& options, app::Session& session) {
    engine::WindowOptions window;
    window.frames = options.frames.value_or(0);
    window.screenshotPath = options.screenshot;
    window.maxFps = options.maxFps;
    window.seed = options.seed;
    window.dataFolder = session.dataFolder();
    window.backgroundWrites = true;
    // The development tools draw over a --dev window only: a release window has no overlay at all.
    if (app::dev::DevTools* tools = session.devTools()) {
        window.makeOverlay = [tools](engine::SdlHost& host) {
            return app::dev::MakeDevOverlay(host, *tools);
        };
    }
    // A screenshot run is a simulation on fixed frames: its network answers in lockstep too.
    const bool lockstep = !options.screenshot.empty();
    return engine::RunWindowed(
        window, [&] { session.Start(lockstep, true); }, [&] { session.AfterFrame(); });
}

int RunHeadless(const app::Options& options, app::Session& session) {
    // Saves go to the disk behind the frames: a headless run is not held to the disk's pace.
    engine::HeadlessHost host(
        {.seed = options.seed, .dataFolder = session.dataFolder(), .backgroundWrites = true});
    const int ran = host.Run([&] { session.Start(true); }, [&] { session.AfterFrame(); },
                             session.HeadlessFrames(), [&] { return session.Done(); });
    return session.Finish(ran);
}

int Run(app::Options options) {
    if (!options.validate.empty()) {
        return game::ValidateStageFiles(options.validate, std::cout) ? 0 : 1;
    }
    if (!options.rehearse.empty()) {
        return game::RehearseStageFiles(options.rehearse, std::cout) ? 0 : 1; // runs its own engine contexts
    }
    const bool window = WantsWindow(options);
    // Without a display and without arguments there is nobody to play: the bot plays.
    if (!window && options.noArguments) {
        options.autoplay = true;
    }
    app::Session session(options);
    if (!session.Load()) {
        return 1;
    }
    if (!window && !options.headless) {
        engine::Log::Info("No display to open a window on; running headless.");
    }
    return window ? RunInWindow(options, session) : RunHeadless(options, session);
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
