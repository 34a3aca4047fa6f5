// The game in a browser page: the SDL window is the page's canvas (WebGL2, which is OpenGL ES 3.0), the
// browser calls each frame from its animation loop, touches and the mouse arrive as fingers through SDL,
// sound goes out through SDL's WebAudio device (resumed on the first touch by the page, as browsers
// require), save files live in the IDBFS folder /data, stored settings in localStorage, and the services
// are the page's own origin unless the page's query names others. The page passes its query as the
// command line ("?autoplay&seed=3" is --autoplay --seed 3).

#include "app/CommandLine.h"
#include "app/Session.h"

#include "engine/backend/sdl/SdlHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/InputModule.h"
#include "engine/log/Log.h"
#include "engine/platform/web/WebFileSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/car/CarController.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/flow/GameManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <fmt/format.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace {

// Where the page mounts IndexedDB (app/web/pre.js) and where the packaged content lies.
constexpr const char* DATA_FOLDER = "/data";
constexpr const char* CONTENT_FOLDER = "/content";

struct PageRun {
    app::Session* session = nullptr;
    engine::SdlHost* host = nullptr;
    int frames = 0;
    int ran = 0;
    int cssWidth = 0;
    int cssHeight = 0;
    bool hidden = false;
    bool ended = false;
};

PageRun* currentRun = nullptr;

// The page going out of sight (another tab, the phone's home screen, a closing tab): the browser stops
// calling animation frames at once, so the pause the game saves on is run here, in the event, with two
// frames (the pause is heard at the start of the frame after the one that reads it); the saves it writes
// go on into IndexedDB.
void RunPause(PageRun& run, bool paused) {
    engine::InputEvent event;
    event.kind = engine::InputEvent::Kind::Pause;
    event.value = paused;
    engine::InputModule::Current().Enqueue(event);
    if (paused) {
        run.host->Frame();
        run.host->Frame();
        engine::WebFileSystem::RequestSync(); // whatever the pause wrote, or nothing: the folder is stored
    }
}

// clang-format off
EM_JS(void, demolition_watch_visibility, (), {
    function changed(hidden) { _demolition_page_hidden(hidden ? 1 : 0); }
    document.addEventListener("visibilitychange", function() { changed(document.visibilityState === "hidden"); });
    window.addEventListener("pagehide", function() { changed(true); });
    window.addEventListener("pageshow", function() { changed(document.visibilityState === "hidden"); });
});
// clang-format on

// clang-format off
EM_JS(char*, demolition_page_origin, (), {
    var origin = location.origin;
    var size = lengthBytesUTF8(origin) + 1;
    var copy = _malloc(size);
    stringToUTF8(origin, copy, size);
    return copy;
});
// clang-format on

std::string PageOrigin() {
    char* origin = demolition_page_origin();
    std::string text(origin);
    free(origin);
    return text;
}

/// The canvas's size on the page in CSS pixels (the page lays it out inside the safe area).
void CanvasCssSize(int& width, int& height) {
    double w = 0;
    double h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    width = std::max(1, static_cast<int>(std::lround(w)));
    height = std::max(1, static_cast<int>(std::lround(h)));
}

void PageFrame(void* argument) {
    auto& run = *static_cast<PageRun*>(argument);
    if (run.hidden) {
        return; // paused out of sight: browsers mostly stop the animation frames anyway
    }
    // The page resizes the canvas (a turned phone, a browser's bars coming and going); SDL then sizes its
    // drawing buffer for the screen's pixel density, and the host picks the new size up in its frame.
    int width = 0;
    int height = 0;
    CanvasCssSize(width, height);
    if (width != run.cssWidth || height != run.cssHeight) {
        run.cssWidth = width;
        run.cssHeight = height;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (window != nullptr) {
            SDL_SetWindowSize(window, width, height);
        }
    }
    if (!run.host->Frame()) {
        emscripten_cancel_main_loop();
        return;
    }
    run.session->AfterFrame();
    ++run.ran;
    if (run.frames > 0 && run.ran >= run.frames) {
        // A run of a given length ends as a phone's app goes to the background: paused, with its saves.
        RunPause(run, true);
        run.ended = true;
        emscripten_cancel_main_loop();
    }
}

int Run(app::Options options) {
    if (options.dataDir.empty()) {
        options.dataDir = DATA_FOLDER;
    }
    if (options.contentDir.empty()) {
        options.contentDir = CONTENT_FOLDER;
    }
    if (options.services == "embedded") {
        options.services = PageOrigin();
    }
    // The run lives as long as the page: main returns into the browser's loop, which calls the frames.
    auto* run = new PageRun();
    run->session = new app::Session(options);
    if (!run->session->Load()) {
        return 1;
    }
    engine::WindowOptions window;
    CanvasCssSize(window.width, window.height);
    run->cssWidth = window.width;
    run->cssHeight = window.height;
    window.seed = options.seed;
    window.dataFolder = run->session->dataFolder();
    run->frames = options.frames.value_or(0);
    run->host = new engine::SdlHost(window);
    if (!run->host->ok()) {
        engine::Log::Error("The game cannot draw in this page: {}", run->host->error());
        return 1;
    }
    // Each save then goes on into IndexedDB.
    run->host->engine().SetFileSystem(std::make_unique<engine::WebFileSystem>());
    run->session->Start(false, true);
    engine::Log::Info("Playing in the page: canvas {}x{}, data in {} (IndexedDB), services at {}",
                      window.width, window.height, options.dataDir, options.services);
    currentRun = run;
    demolition_watch_visibility();
    // The browser paces the frames (requestAnimationFrame); the host measures their real time.
    emscripten_set_main_loop_arg(PageFrame, run, 0, 0);
    return 0;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void demolition_page_hidden(int hidden) {
    if (currentRun == nullptr || currentRun->ended || currentRun->hidden == (hidden != 0)) {
        return;
    }
    currentRun->hidden = hidden != 0;
    RunPause(*currentRun, currentRun->hidden);
}

/// What the page shows, for the page's own scripts and the browser tests: the scene, whether the stage is
/// ready and its level running, the gold, the car's parts and where it stands on its road. Valid until the
/// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* demolition_state() {
    static std::string text;
    if (currentRun == nullptr) {
        return "{}";
    }
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    int gold = 0;
    if (game::ResourceManager* resources = game::ResourceManager::instance.Get()) {
        if (game::ResourceController* controller = resources->GetResource(game::ResourceType::Gold)) {
            gold = controller->GetResource();
        }
    }
    size_t parts = 0;
    engine::Vector3 car;
    if (const game::CarController* controller = game::CarController::instance.Get()) {
        parts = controller->GetCarParts().size();
    }
    // Where the car stands on its road: the head of the path it follows (its parts ease after it).
    if (const game::PathManager* path = game::PathManager::instance.Get();
        path != nullptr && path->PathIsValid()) {
        car = path->GetPathPos(path->currentPathPoint());
    }
    const bool running = game::GameManager::instance && game::GameManager::instance->isLevelActive;
    text = fmt::format("{{\"frames\":{},\"scene\":{},\"stageReady\":{},\"running\":{},\"gold\":{},"
                       "\"parts\":{},\"car\":[{:.4f},{:.4f},{:.4f}]}}",
                       currentRun->ran, scene.buildIndex(), game::RoadManager::IsStageReady(), running, gold,
                       parts, car.x, car.y, car.z);
    return text.c_str();
}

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
