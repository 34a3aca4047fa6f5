/*
 * Puts a Dear ImGui layer over an SDL window and feeds it events and frames. MakeDevOverlay
 * creates the overlay and runs Init, which sets up the context, the SDL backend, the fonts and the
 * renderer in that order. After that HandleEvent returns true for the events the game should not
 * get, while Draw records the frame timings, builds the panels and renders them. Console state
 * lives in DevTools; panel state and captured mouse buttons live in the overlay.
 */
#include "app/dev/window/DevOverlay.h"

#include "app/dev/DevTools.h"
#include "app/dev/window/DevPanels.h"
#include "app/dev/window/ImGuiGles3Renderer.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/log/Log.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

namespace app::dev {

namespace {

constexpr const char* UI_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float UI_FONT_SIZE = 15;
constexpr float MONO_FONT_SIZE = 13;

// Falls back to ImGui's built-in font when the file is absent or does not load. The check comes
// first because ImGui asserts on a font file it cannot open, and the error_code overload reports
// trouble without throwing.
ImFont* LoadFont(const char* path, float size) {
    ImGuiIO& io = ImGui::GetIO();
    std::error_code missing;
    if (std::filesystem::exists(path, missing)) {
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(path, size)) {
            return font;
        }
    }
    return io.Fonts->AddFontDefault();
}

class DevOverlay final : public engine::WindowOverlay {
public:
    DevOverlay(engine::SdlHost& host, DevTools& tools) : host_(host), tools_(tools) {}

    ~DevOverlay() override {
        // The renderer goes first and the context last, since the SDL backend's shutdown still
        // reads the context. Left to member destruction, the renderer would outlive it. The guards
        // let this run after an Init that stopped halfway.
        renderer_.reset();
        if (platformStarted_) {
            ImGui_ImplSDL2_Shutdown();
        }
        if (context_ != nullptr) {
            ImGui::DestroyContext(context_);
        }
    }

    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool Init(std::string& error) {
        IMGUI_CHECKVERSION();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // the tools keep no layout file in the working folder
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui::GetStyle().WindowRounding = 4;
        ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 0.88f;
        if (!ImGui_ImplSDL2_InitForOpenGL(host_.sdlWindow(), SDL_GL_GetCurrentContext())) {
            error = "the SDL side of the tools did not start";
            return false;
        }
        platformStarted_ = true;
        panels_.uiFont = LoadFont(UI_FONT, UI_FONT_SIZE);
        panels_.monoFont = LoadFont(MONO_FONT, MONO_FONT_SIZE);
        renderer_ = std::make_unique<ImGuiGles3Renderer>();
        return renderer_->Init(error);
    }

    bool HandleEvent(const SDL_Event& event) override {
        ImGui::SetCurrentContext(context_);
        // The console's own keys and gesture come first: they never reach the game.
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
            event.key.keysym.sym == SDLK_BACKQUOTE) {
            // Repeats are swallowed without toggling, or holding the key down would flicker the
            // console.
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                tools_.console().SetOpen(!tools_.console().open());
            }
            return true;
        }
        // SDL sends the typed character as an event of its own, which would otherwise land in the
        // console's filter.
        if (event.type == SDL_TEXTINPUT && event.text.text[0] == '`' && event.text.text[1] == '\0') {
            return true;
        }
        if (event.type == SDL_FINGERDOWN) {
            // SDL stamps are in milliseconds, so 1500 becomes 1.5 seconds. Finger events carry on
            // to ImGui and end in the default case, so the game gets them too.
            tap_.FingerDown(event.tfinger.fingerId, event.tfinger.timestamp / 1000.0);
        } else if (event.type == SDL_FINGERUP &&
                   tap_.FingerUp(event.tfinger.fingerId, event.tfinger.timestamp / 1000.0)) {
            tools_.console().SetOpen(!tools_.console().open());
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        const ImGuiIO& io = ImGui::GetIO();
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A press on a tool stays with the tool, and so does its release.
            if (io.WantCaptureMouse) {
                // One bit per button: the left one is number 1, so its bit has the value 2. A
                // press on a tool that is dragged off still has its release swallowed, while a
                // press that began on the game gets its release even above a panel.
                capturedButtons_ |= 1u << event.button.button;
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONUP:
            if ((capturedButtons_ & (1u << event.button.button)) != 0) {
                capturedButtons_ &= ~(1u << event.button.button);
                return true;
            }
            return false;
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
            // Typing into the console's filter must not buy parts or toggle driving.
            return io.WantCaptureKeyboard;
        default:
            return false;
        }
    }

    void Draw(int drawableWidth, int drawableHeight) override {
        ImGui::SetCurrentContext(context_);
        const engine::FrameTimings& timings = host_.frameTimings();
        // Added before the panels are built, so the frame panel reads figures that include this
        // call's timings.
        tools_.frameStats().AddFrame({timings.logicSeconds, timings.renderSeconds, timings.frameSeconds});
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        DrawPanels(tools_, panels_);
        ImGui::Render();
        renderer_->Render(*ImGui::GetDrawData(), drawableWidth, drawableHeight);
    }

private:
    engine::SdlHost& host_;
    DevTools& tools_;
    ImGuiContext* context_ = nullptr;
    bool platformStarted_ = false;
    std::unique_ptr<ImGuiGles3Renderer> renderer_;
    PanelState panels_;
    ThreeFingerTap tap_;
    unsigned capturedButtons_ = 0;
};

} // namespace

std::unique_ptr<engine::WindowOverlay> MakeDevOverlay(engine::SdlHost& host, DevTools& tools) {
    auto overlay = std::make_unique<DevOverlay>(host, tools);
    std::string error;
    if (!overlay->Init(error)) {
        engine::Log::Error("The development tools are not shown: {}", error);
        return nullptr;
    }
    engine::Log::Info("Development tools on: ` or a three-finger tap opens the log console");
    return overlay;
}

} // namespace app::dev
