// demolition-node: the game headless under node, for the bot, tests and comparisons with the desktop
// build. The same session as the desktop's headless run; node owns the loop, so main sets the frame
// callback and returns (node must run with --no-experimental-fetch, which emscripten 3.1.6's loader needs
// under node 20; HTTP then goes through node's http module).

#include "app/CommandLine.h"
#include "app/Session.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

// Frames run per call from node's loop before it gets its turn back (results of requests come in there).
constexpr int FRAMES_PER_TURN = 240;
// As long as the desktop's lockstep waits for a request before the frame goes on without it.
constexpr double MAX_NETWORK_WAIT_SECONDS = 30.0;

struct HeadlessRun {
    app::Session* session = nullptr;
    engine::HeadlessHost* host = nullptr;
    int frames = 0;
    int ran = 0;
    bool waiting = false;
    std::chrono::steady_clock::time_point waitingSince;
};

bool NetworkReady(HeadlessRun& run) {
    const engine::HttpModule* http = run.host->engine().GetModule<engine::HttpModule>();
    if (http == nullptr || http->AllResultsArrived()) {
        run.waiting = false;
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!run.waiting) {
        run.waiting = true;
        run.waitingSince = now;
        return false;
    }
    // Past the wait the frame goes on, and the module says which requests it left behind.
    return std::chrono::duration<double>(now - run.waitingSince).count() >= MAX_NETWORK_WAIT_SECONDS;
}

void Finish(HeadlessRun& run) {
    const int code = run.session->Finish(run.ran);
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    emscripten_cancel_main_loop();
    emscripten_force_exit(code);
}

void HeadlessTurn(void* argument) {
    auto& run = *static_cast<HeadlessRun*>(argument);
    for (int i = 0; i < FRAMES_PER_TURN; ++i) {
        if (run.ran >= run.frames) {
            Finish(run);
            return;
        }
        if (!NetworkReady(run)) {
            return; // back to the loop, where the results arrive
        }
        run.host->Step();
        run.session->AfterFrame();
        ++run.ran;
        if (run.session->Done()) {
            Finish(run);
            return;
        }
    }
}

/// Frames on the fixed 1/60 s step, as the desktop's headless host runs them, each one only once every
/// HTTP request sent so far has its result: the desktop's lockstep, without blocking the loop the results
/// arrive on. Ends the process with the session's exit code once the frames are run or the bot is done.
void RunHeadless(const app::Options& options, app::Session* session) {
    // The run lives until the process ends: main returns into node's loop, which calls the turns.
    auto* run = new HeadlessRun();
    run->session = session;
    run->host = new engine::HeadlessHost({.seed = options.seed, .dataFolder = session->dataFolder()});
    run->frames = session->HeadlessFrames();
    session->Start(true);
    emscripten_set_main_loop_arg(HeadlessTurn, run, 0, 0);
    // Turns on setImmediate, not on a 60 Hz timer: a simulated run goes as fast as it can.
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

} // namespace

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (parsed.exitCode) {
        return *parsed.exitCode;
    }
    app::Options options = parsed.options;
    if (!options.validate.empty() || !options.rehearse.empty() || !options.screenshot.empty() ||
        options.scene == "showcase") {
        std::cerr << "demolition-node runs the game headless only (no --validate, --rehearse, --screenshot "
                     "or --scene)\n";
        return 2;
    }
    if (options.noArguments) {
        options.autoplay = true; // as the desktop build does without a display
    }
    try {
        auto* session = new app::Session(options);
        if (!session->Load()) {
            return 1;
        }
        RunHeadless(options, session);
    } catch (const std::exception& e) {
        engine::Log::Error("demolition stopped: {}", e.what());
        return 1;
    }
    return 0;
}
