// Frames per second of the window backend at 540 x 960 with 2,000 boxes (one mesh, one material, each
// its own tint: one instanced call) and 200 interface elements (100 rounded panels, 100 labels), and the
// frame's share of the 16.7 ms budget. Draws under Xvfb when there is no display; without either it
// skips, saying why. Under Mesa's software renderer the numbers measure the CPU; on a GPU, the driver.
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/backend/sdl/VirtualDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr int BOX_COLUMNS = 50;
constexpr int BOX_ROWS = 40;
constexpr int UI_PANELS = 100;

void BuildBoxes() {
    SceneObject* cameraObject = SceneObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    // Far enough that the whole field is in the portrait view, so every box is drawn.
    cameraObject->transform().SetPosition({0, 66, -46});
    cameraObject->transform().LookAt({0, 0, 0});

    std::shared_ptr<Mesh> box = MeshBuilder::Box({0.8f, 0.8f, 0.8f});
    auto material = std::make_shared<Material>(Shader::TOON_OPAQUE);
    for (int row = 0; row < BOX_ROWS; ++row) {
        for (int column = 0; column < BOX_COLUMNS; ++column) {
            SceneObject* object = SceneObject::Create("Box");
            object->transform().SetPosition({static_cast<float>(column - BOX_COLUMNS / 2), 0.4f,
                                             static_cast<float>(row - BOX_ROWS / 2) * 1.1f});
            object->AddComponent<MeshFilter>(box);
            auto* renderer = object->AddComponent<MeshRenderer>(material);
            MaterialPropertyBlock block;
            block.SetColor(
                "_tint", Color::HSVToRGB(static_cast<float>(row * BOX_COLUMNS + column) / 2000.0f, 0.5f, 1));
            block.SetFloat("_outlineThickness", 0.03f);
            renderer->SetPropertyBlock(block);
        }
    }
}

void BuildInterface() {
    SceneObject* root = SceneObject::Create("Canvas");
    root->AddComponent<Canvas>();
    for (int i = 0; i < UI_PANELS; ++i) {
        const float x = 10.0f + static_cast<float>(i % 5) * 106.0f;
        const float y = 10.0f + static_cast<float>(i / 5) * 47.0f;
        SceneObject* panel = SceneObject::Create("Panel", &root->transform());
        RectTransform& rect = RectTransform::Of(*panel);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition({x, y});
        rect.SetSizeDelta({100, 42});
        panel->AddComponent<Image>()->SetColor(Color{0.1f, 0.12f, 0.2f, 0.8f});

        SceneObject* labelObject = SceneObject::Create("Label", &panel->transform());
        RectTransform& labelRect = RectTransform::Of(*labelObject);
        labelRect.SetAnchors({0, 0}, {1, 1});
        labelRect.SetSizeDelta({0, 0});
        auto* label = labelObject->AddComponent<Text>();
        label->SetText("Item <color=#FFC83D>" + std::to_string(i) + "</color>");
        label->fontSize = 18;
        label->alignment = TextAnchor::MiddleCenter;
    }
}

void BM_RenderFrame2000BoxesAnd200InterfaceElements(benchmark::State& state) {
    std::string why;
    std::unique_ptr<VirtualDisplay> display = VirtualDisplay::StartIfNeeded(540, 960, why);
    if (!VirtualDisplay::DisplayAvailable()) {
        state.SkipWithError(("no display and no virtual display: " + why).c_str());
        return;
    }
    WindowOptions options;
    options.audio = false;
    options.maxFps = 0;
    options.fixedFrameTime = 1.0 / 60.0;
    SdlHost host(options);
    if (!host.ok()) {
        state.SkipWithError(("no window: " + host.error()).c_str());
        return;
    }
    BuildBoxes();
    BuildInterface();
    for (int i = 0; i < 3; ++i) {
        host.Frame();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each frame shows the one before it while the rasterizer fills this one in, as in the game's
        // loop: a run of frames measures the frame rate a window reaches.
        host.Frame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const RenderStats& stats = host.renderStats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The frame's time over the 16.7 ms a 60 Hz frame may take: below 1 fits.
    state.counters["frame_budget"] = seconds / static_cast<double>(state.iterations()) * 60.0;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["draw_calls"] = stats.drawCalls + host.uiDrawCalls();
}

BENCHMARK(BM_RenderFrame2000BoxesAnd200InterfaceElements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
