#pragma once

#include "engine/backend/sdl/Screenshot.h"
#include "engine/backend/sdl/WindowOverlay.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine {

struct RenderStats;
class SdlHost;

/// Where the real time of the last window frame went, in seconds.
struct FrameTimings {
    /// The engine's frame: input, components, routines, tweens, physics.
    double logicSeconds = 0;
    /// Drawing the scene and the interface (their draw lists and GL calls; showing the previous frame,
    /// which may wait for the rasterizer, is not counted).
    double renderSeconds = 0;
    /// From the start of the previous frame to the start of this one (pacing, swap and the rest included).
    double frameSeconds = 0;
};

/// How a window host runs.
struct WindowOptions {
    std::string title = "Demolition";
    /// The window's size in screen coordinates (portrait like a phone by default).
    int width = 540;
    int height = 960;
    /// Frame-rate cap (`--max-fps`): unset paces as the game asks (a target above the display's rate
    /// runs at the display's rate), 0 lifts the cap, N caps at N frames per second.
    std::optional<int> maxFps;
    /// Frames to run (`--frames`); 0 runs until the window closes.
    int frames = 0;
    /// Write the last frame to this PNG file (`--screenshot`); a screenshot run renders as fast as it
    /// can on fixed 1/60 s frames, so the same command gives the same picture, and starts a virtual
    /// display when there is none.
    std::string screenshotPath;
    /// Seconds of game time per frame; 0 uses the real frame time.
    double fixedFrameTime = 0;
    uint64_t seed = 1;
    /// Where stored settings and save files live; empty keeps settings in memory and writes no files.
    std::string dataFolder;
    /// As HeadlessHostConfig::backgroundWrites.
    bool backgroundWrites = false;
    /// Open the sound device (a host without one runs silent either way).
    bool audio = true;
    /// The interface font; empty takes DejaVu Sans from Debian's fonts-dejavu-core.
    std::string fontPath;
    /// Makes what RunWindowed draws over the game (the development tools), once the window is open;
    /// unset draws nothing over it.
    std::function<std::unique_ptr<WindowOverlay>(SdlHost& host)> makeOverlay;
};

/// Runs an engine context in an SDL2 window with an OpenGL ES 3.0 context: one frame per Frame call on
/// the real (or a fixed) frame time, mouse, touch, keys, focus and close fed to the input model, the
/// render model and the interface drawn, the audio model mixed into the sound device. A browser build
/// calls Frame from its animation callback; a desktop loop calls WaitForNextFrame between frames.
class SdlHost {
public:
    explicit SdlHost(WindowOptions options);
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    ~SdlHost();

    /// False when the window or its GL context could not be made; error() says why.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    Engine& engine();
    const WindowOptions& options() const { return options_; }

    /// Handles the window's events, runs one engine frame, draws it and queues its sound; false once the
    /// window was asked to close (then no frame runs). The frame drawn is shown at the start of the next
    /// Frame's drawing (after its game step), so the software rasterizer's threads fill it in while that
    /// step runs: one frame later than drawn, as with a swap chain one frame deep.
    bool Frame();
    /// Shows the frame the last Frame drew if it is not shown yet (the last one of a run).
    void PresentPending();
    /// Waits until the next frame is due (see WindowOptions::maxFps and PlanPacing); returns at once when
    /// unpaced.
    void WaitForNextFrame();

    /// The next Frame keeps a copy of what it drew (read before the buffers swap).
    void CaptureNextFrame() { captureNext_ = true; }
    /// The frame last captured; empty before any.
    const ScreenImage& capturedFrame() const { return captured_; }

    // --- State ---
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool audioOpen() const;
    const RenderStats& renderStats() const;
    /// Draw calls of the interface in the last frame.
    int uiDrawCalls() const;
    /// Where the last frame's time went.
    const FrameTimings& frameTimings() const { return timings_; }

    /// Draws `overlay` over every frame from the next on and shows it the window's events first (null
    /// removes it); it is released with the window's GL context still current.
    void SetOverlay(std::unique_ptr<WindowOverlay> overlay);
    SDL_Window* sdlWindow() const;

private:
    struct Impl;
    void Fail(std::string message);
    void UpdateWindowMetrics();
    void ApplyPacing();

    WindowOptions options_;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    bool captureNext_ = false;
    ScreenImage captured_;
    FrameTimings timings_;
};

/// Opens a window, runs `setupScene` (the engine context is current: set the build list, load a scene)
/// and runs frames until the window closes or `options.frames` have run, calling `afterFrame` after each
/// (status lines), then writes the screenshot when one was asked for. Returns the process exit code: 0,
/// or 1 after an error it has logged.
int RunWindowed(const WindowOptions& options, const std::function<void()>& setupScene,
                const std::function<void()>& afterFrame = {});

} // namespace engine
