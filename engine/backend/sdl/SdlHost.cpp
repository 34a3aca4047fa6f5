#include "engine/backend/sdl/SdlHost.h"

#include "engine/audio/AudioModule.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/FontAtlas.h"
#include "engine/backend/sdl/FramePacer.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/UiRenderer.h"
#include "engine/backend/sdl/VirtualDisplay.h"
#include "engine/core/Application.h"
#include "engine/input/InputModule.h"
#include "engine/log/Log.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <thread>

namespace engine {

struct SdlHost::Impl {
    // The engine context with its data folder and stored settings, set up as a headless run sets them
    // up; this host only drives its frames on another clock.
    std::unique_ptr<HeadlessHost> core;
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // GL objects must go while their context is current: the renderers are released before it.
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<WindowOverlay> overlay;
    AudioDevice audio;
    SdlInputTranslator input;
    std::vector<InputEvent> events;
    FramePacer pacer;
    PacingPlan plan;
    int swapInterval = -1;
    bool swapHonoured = false;
    uint64_t lastCounter = 0;
    // A frame is drawn and handed to the rasterizer but not yet swapped to the window.
    bool framePending = false;
    RenderStats noStats;
};

namespace {

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

SdlHost::SdlHost(WindowOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    impl_->core =
        std::make_unique<HeadlessHost>(HeadlessHostConfig{.frameTime = 1.0 / 60.0,
                                                          .seed = options_.seed,
                                                          .dataFolder = options_.dataFolder,
                                                          .backgroundWrites = options_.backgroundWrites});

    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A game window should not switch off the desktop's compositor.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return;
    }
    impl_->sdlStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    impl_->window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options_.width, options_.height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl_->window == nullptr) {
        Fail(std::string("cannot open a window: ") + SDL_GetError());
        return;
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (impl_->context == nullptr) {
        Fail(std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);

    std::string error;
    impl_->scene = std::make_unique<SceneRenderer>();
    if (!impl_->scene->Init(error)) {
        Fail("cannot set up the renderer: " + error);
        return;
    }
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = rendererName != nullptr ? rendererName : "";
    impl_->scene->SetFlushInterval(FlushIntervalFor(renderer));
    impl_->ui = std::make_unique<UiRenderer>();
    if (!impl_->ui->Init(options_.fontPath.empty() ? FontAtlas::DEFAULT_FONT : options_.fontPath, error)) {
        Fail("cannot set up the interface renderer: " + error);
        return;
    }
    Log::Info("Window {}x{} with {} ({})", options_.width, options_.height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), renderer);

    if (options_.audio && impl_->audio.Open()) {
        engine().GetOrAddModule<AudioModule>().SetDeviceDriven(true);
    } else {
        // Without a device the audio model keeps its own frame clock, so the game reads the same.
        Log::Info("No sound device ({}); running silent",
                  options_.audio ? impl_->audio.error() : "switched off");
    }
    UpdateWindowMetrics();
    ok_ = true;
}

SdlHost::~SdlHost() {
    impl_->audio.Close();
    if (impl_->context != nullptr) {
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
    }
    impl_->overlay.reset();
    impl_->ui.reset();
    impl_->scene.reset();
    // The engine's objects (and their sources) go before SDL, which they never touch.
    impl_->core.reset();
    if (impl_->context != nullptr) {
        SDL_GL_DeleteContext(impl_->context);
    }
    if (impl_->window != nullptr) {
        SDL_DestroyWindow(impl_->window);
    }
    if (impl_->sdlStarted) {
        SDL_Quit();
    }
}

Engine& SdlHost::engine() {
    return impl_->core->engine();
}

void SdlHost::Fail(std::string message) {
    error_ = std::move(message);
    ok_ = false;
}

bool SdlHost::audioOpen() const {
    return impl_->audio.isOpen();
}

const RenderStats& SdlHost::renderStats() const {
    return impl_->scene != nullptr ? impl_->scene->stats() : impl_->noStats;
}

int SdlHost::uiDrawCalls() const {
    return impl_->ui != nullptr ? impl_->ui->drawCalls() : 0;
}

void SdlHost::SetOverlay(std::unique_ptr<WindowOverlay> overlay) {
    if (impl_->context != nullptr) {
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
    }
    impl_->overlay = std::move(overlay);
}

SDL_Window* SdlHost::sdlWindow() const {
    return impl_->window;
}

void SdlHost::UpdateWindowMetrics() {
    int windowWidth = 0;
    int windowHeight = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(impl_->window, &width, &height);
    impl_->input.SetWindowMetrics(windowWidth, windowHeight, width, height);
    // A minimised window may report no pixels at all; the screen keeps its last real size.
    if (width <= 0 || height <= 0 || (width == drawableWidth_ && height == drawableHeight_)) {
        return;
    }
    drawableWidth_ = width;
    drawableHeight_ = height;
    // The interface and the cameras work in drawable pixels; a dense screen has more of them per point.
    Screen::SetSize(width, height);
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) {
        Screen::SetDpi(dpi * static_cast<float>(width) /
                       static_cast<float>(windowWidth > 0 ? windowWidth : width));
    }
}

void SdlHost::ApplyPacing() {
    PacingRequest request;
    request.targetFrameRate = Application::targetFrameRate();
    request.vSyncCount = Application::vSyncCount();
    request.maxFps = options_.maxFps;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        request.displayRefreshRate = mode.refresh_rate;
    }
    // A screenshot run is not watched: it draws as fast as it can.
    impl_->plan = options_.screenshotPath.empty() ? PlanPacing(request) : PacingPlan{};
    if (impl_->plan.swapInterval != impl_->swapInterval) {
        impl_->swapInterval = impl_->plan.swapInterval;
        impl_->swapHonoured = SDL_GL_SetSwapInterval(impl_->swapInterval) == 0;
    }
}

bool SdlHost::Frame() {
    if (!ok_) {
        return false;
    }
    impl_->events.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (impl_->overlay != nullptr && impl_->overlay->HandleEvent(event)) {
            continue;
        }
        impl_->input.Translate(event, impl_->events);
    }
    if (impl_->input.closeRequested()) {
        return false;
    }
    UpdateWindowMetrics();
    InputModule& input = InputModule::Current();
    for (const InputEvent& in : impl_->events) {
        input.Enqueue(in);
    }

    const uint64_t now = SDL_GetPerformanceCounter();
    double delta = 1.0 / 60.0; // the first frame has no previous one to measure from
    if (options_.fixedFrameTime > 0) {
        delta = options_.fixedFrameTime;
    } else if (impl_->lastCounter != 0) {
        delta = static_cast<double>(now - impl_->lastCounter) /
                static_cast<double>(SDL_GetPerformanceFrequency());
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    timings_.frameSeconds =
        impl_->lastCounter != 0 ? static_cast<double>(now - impl_->lastCounter) / frequency : 0.0;
    impl_->lastCounter = now;
    engine().Frame(delta);
    const uint64_t logicEnd = SDL_GetPerformanceCounter();
    timings_.logicSeconds = static_cast<double>(logicEnd - now) / frequency;
    ApplyPacing();

    // The CPU half of the drawing first: the rasterizer threads may still be filling in the previous
    // frame, which is shown only now, and this frame's draws follow it.
    impl_->scene->Prepare(engine().GetOrAddModule<RenderModule>(), drawableWidth_, drawableHeight_);
    impl_->ui->Prepare(BuildUiDrawList(), drawableWidth_, drawableHeight_, impl_->scene->textures());
    impl_->audio.Pump(engine().GetOrAddModule<AudioModule>());
    const double prepareSeconds = static_cast<double>(SDL_GetPerformanceCounter() - logicEnd) / frequency;
    PresentPending();
    const uint64_t submitStart = SDL_GetPerformanceCounter();
    impl_->scene->Submit();
    impl_->ui->Submit();
    timings_.renderSeconds =
        prepareSeconds + static_cast<double>(SDL_GetPerformanceCounter() - submitStart) / frequency;
    if (impl_->overlay != nullptr) {
        impl_->overlay->Draw(drawableWidth_, drawableHeight_);
    }
    // Hands the frame to the rasterizer threads now, so that they work while the next frame's game step
    // and draw list run; the next Frame (or Present) shows it.
    glFlush();
    impl_->framePending = true;
    if (captureNext_) {
        // Exactly this frame's picture: it waits for the rasterizer, and the buffers swap only later.
        captured_ = ReadFramebuffer(drawableWidth_, drawableHeight_);
        captureNext_ = false;
    }
#ifdef __EMSCRIPTEN__
    // A browser shows the canvas when the animation callback returns and rasterizes on its own time.
    PresentPending();
#endif
    return true;
}

void SdlHost::PresentPending() {
    if (!impl_->framePending) {
        return;
    }
    impl_->framePending = false;
    SDL_GL_SwapWindow(impl_->window);
}

void SdlHost::WaitForNextFrame() {
    if (!ok_) {
        return;
    }
    // A honoured swap interval already waited for the display.
    const bool synced = impl_->plan.swapInterval > 0 && impl_->swapHonoured;
    const double delay = impl_->pacer.NextDelay(Seconds(), synced ? 0.0 : impl_->plan.frameInterval);
    if (delay > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    }
}

int RunWindowed(const WindowOptions& given, const std::function<void()>& setupScene,
                const std::function<void()>& afterFrame) {
    WindowOptions options = given;
    const bool screenshot = !options.screenshotPath.empty();
    std::unique_ptr<VirtualDisplay> display; // outlives the host below
    if (screenshot) {
        if (options.fixedFrameTime <= 0) {
            options.fixedFrameTime = 1.0 / 60.0;
        }
        if (options.frames <= 0) {
            options.frames = 1;
        }
        std::string error;
        display = VirtualDisplay::StartIfNeeded(options.width, options.height, error);
        if (!error.empty()) {
            Log::Error("No display for the screenshot: {}", error);
            return 1;
        }
        if (display != nullptr) {
            Log::Info("No display: drawing on a virtual one ({})", display->name());
        }
    }
    SdlHost host(options);
    if (!host.ok()) {
        Log::Error("Window unavailable: {}", host.error());
        return 1;
    }
    if (options.makeOverlay) {
        host.SetOverlay(options.makeOverlay(host));
    }
    if (setupScene) {
        setupScene();
    }
    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        if (screenshot && frame == options.frames - 1) {
            host.CaptureNextFrame();
        }
        if (!host.Frame()) {
            if (screenshot) {
                Log::Error("The window closed before the screenshot frame");
                return 1;
            }
            break;
        }
        if (afterFrame) {
            afterFrame();
        }
        if (!screenshot) {
            host.WaitForNextFrame();
        }
    }
    host.PresentPending();
    if (screenshot) {
        std::string error;
        if (!WritePng(host.capturedFrame(), options.screenshotPath, error)) {
            Log::Error("Screenshot not written: {}", error);
            return 1;
        }
        Log::Info("Screenshot of frame {} ({}x{}) written to {}", options.frames, host.capturedFrame().width,
                  host.capturedFrame().height, options.screenshotPath);
        const RenderStats& stats = host.renderStats();
        Log::Info("Its scene: {} draw calls, {} instances, {} triangles, {} vertices, {} particles",
                  stats.drawCalls, stats.instances, stats.triangles, stats.vertices, stats.particles);
    }
    return 0;
}

} // namespace engine
