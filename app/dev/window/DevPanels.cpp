/*
 * Builds the tool windows and the world-space drawings of one ImGui frame. DrawPanels is the entry
 * point: it draws the outlines and markers, then the toolbar, then the panels whose flags the
 * toolbar flips. World points reach the screen through ToScreen, and a pointer position goes back
 * into the world through ToEngineScreen and GroundUnder. PanelState carries flags, the filter
 * text, scroll following and the dragged probe from one frame to the next, while the console,
 * gizmo toggles, crash tester and joystick are models held by DevTools. The test scenes' panels
 * appear when their singletons exist.
 */
#include "app/dev/window/DevPanels.h"

#include "app/dev/DevTools.h"
#include "app/dev/OverlapTestScene.h"
#include "app/dev/TouchTestScene.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Screen.h"
#include "game/car/CarController.h"
#include "game/roads/PathManager.h"
#include "game/services/FirebaseManager.h"

#include <SDL.h>
#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace app::dev {

using engine::Vector3;

namespace {

constexpr float PI = 3.14159265f;
// The ring is drawn in steps of 360 / 32 = 11.25 degrees.
constexpr int CIRCLE_SEGMENTS = 32;

ImU32 ToImColor(const engine::Color& color) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a));
}

// Info leaves the switch and shares the final return. With no default label, a compiler that
// checks switches can point out a level added later.
ImVec4 LevelColor(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Error:
        return {1.0f, 0.42f, 0.38f, 1};
    case engine::LogLevel::Warning:
        return {1.0f, 0.82f, 0.35f, 1};
    case engine::LogLevel::Info:
        break;
    }
    return {0.86f, 0.88f, 0.9f, 1};
}

// --- World to the tools' screen ---

/// Projects a world point through the main camera into ImGui's coordinates (top-left origin); nothing when
/// there is no camera or the point lies behind it.
std::optional<ImVec2> ToScreen(const Vector3& world) {
    const engine::Camera* camera = engine::Camera::main();
    // The size check also protects the divisions below from a zero width or height.
    if (camera == nullptr || engine::Screen::width() <= 0 || engine::Screen::height() <= 0) {
        return std::nullopt;
    }
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // Written as a negated test so that a NaN depth is rejected too.
    if (!(screen.z > 0)) {
        return std::nullopt;
    }
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // Engine pixels and ImGui units can differ in scale, and the vertical axis is flipped. With a
    // 1080 x 1920 screen shown as 540 x 960, the engine point (270, 1440) becomes (135, (1920 -
    // 1440) * 0.5) = (135, 240).
    const float sx = size.x / static_cast<float>(engine::Screen::width());
    const float sy = size.y / static_cast<float>(engine::Screen::height());
    return ImVec2(screen.x * sx, (static_cast<float>(engine::Screen::height()) - screen.y) * sy);
}

/// The screen pixel (engine convention, lower-left origin) under an ImGui position.
engine::Vector3 ToEngineScreen(const ImVec2& at) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // The reverse of ToScreen's scaling: (135, 240) on a 540 x 960 display goes back to (270,
    // 1440) on a 1080 x 1920 screen. The lower bound of 1 avoids dividing by zero while the
    // display has no size.
    const float sx = static_cast<float>(engine::Screen::width()) / std::max(size.x, 1.0f);
    const float sy = static_cast<float>(engine::Screen::height()) / std::max(size.y, 1.0f);
    return {at.x * sx, static_cast<float>(engine::Screen::height()) - at.y * sy, 0};
}

void WorldLine(ImDrawList& draw, const Vector3& a, const Vector3& b, ImU32 color, float thickness = 1.5f) {
    const auto from = ToScreen(a);
    const auto to = ToScreen(b);
    // There is no clipping against the camera: when one end cannot be projected, the whole line is
    // left out, even if part of it would be in view.
    if (from && to) {
        draw.AddLine(*from, *to, color, thickness);
    }
}

/// A sphere as its ring on the horizontal plane through its centre (ranges and probes lie on the ground).
void WorldRing(ImDrawList& draw, const Vector3& centre, float radius, ImU32 color) {
    std::optional<ImVec2> previous;
    // Runs to 32 inclusive, because the last point repeats the first one's angle and closes the
    // ring.
    for (int i = 0; i <= CIRCLE_SEGMENTS; ++i) {
        const float angle = 2 * PI * static_cast<float>(i) / CIRCLE_SEGMENTS;
        const auto point = ToScreen(centre + Vector3{std::cos(angle) * radius, 0, std::sin(angle) * radius});
        if (point && previous) {
            draw.AddLine(*previous, *point, color, 1.5f);
        }
        // Stored even when empty, so a stretch of the ring behind the camera leaves a gap and is
        // not bridged by a straight line.
        previous = point;
    }
}

// The half extents scale the box's own axes, so a turned box is outlined as turned.
void WorldBox(ImDrawList& draw, const engine::WorldShape& box, ImU32 color) {
    const Vector3 ax = box.axes[0] * box.halfExtents.x;
    const Vector3 ay = box.axes[1] * box.halfExtents.y;
    const Vector3 az = box.axes[2] * box.halfExtents.z;
    // The three low bits of the index pick the sign on each axis. Index 5 is binary 101, which
    // gives +x, -y, +z.
    const auto corner = [&](int i) {
        return box.center + ax * ((i & 1) != 0 ? 1.0f : -1.0f) + ay * ((i & 2) != 0 ? 1.0f : -1.0f) +
               az * ((i & 4) != 0 ? 1.0f : -1.0f);
    };
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            // An edge joins two corners that differ in one bit, and it is drawn from the corner
            // where that bit is clear. Corner 0 starts three edges and corner 7 none, so the 12
            // edges come out once each.
            if ((i & bit) == 0) {
                WorldLine(draw, corner(i), corner(i | bit), color);
            }
        }
    }
}

// A kind other than Sphere is outlined from its axes and half extents, so a new shape kind needs
// those filled in or a branch of its own.
void WorldShapeOutline(ImDrawList& draw, const engine::WorldShape& shape, ImU32 color) {
    if (shape.kind == engine::ShapeKind::Sphere) {
        WorldRing(draw, shape.center, shape.radius, color);
    } else {
        WorldBox(draw, shape, color);
    }
}

// --- Panels ---

void DrawToolbar(DevTools& tools, PanelState& state) {
    // Set on each frame, which pins the bar to the top left corner; the other windows use
    // FirstUseEver and can be moved.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("##devbar", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    LogConsoleModel& console = tools.console();
    const int unseen = console.unseenErrors();
    // ImGui takes the button's identity from the part starting at ###, so the identity holds while
    // the visible count changes. Without it, an error arriving between press and release would
    // turn this into another button and lose the click.
    const std::string consoleLabel = unseen > 0 && !console.open()
                                         ? fmt::format("Console ({} new errors)###console", unseen)
                                         : "Console###console";
    if (unseen > 0 && !console.open()) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.75f, 0.18f, 0.16f, 1));
    }
    if (ImGui::Button(consoleLabel.c_str())) {
        console.SetOpen(!console.open());
    }
    if (unseen > 0 && !console.open()) {
        ImGui::PopStyleColor();
    }
    // Flips the PanelState flag through the reference. The toolbar is drawn ahead of the panels
    // that read these flags, so a click shows its result within the same frame.
    const auto toggle = [](const char* label, bool& shown) {
        ImGui::SameLine();
        if (ImGui::Button(label)) {
            shown = !shown;
        }
    };
    toggle("Frame", state.showFrame);
    toggle("Gizmos", state.showGizmos);
    toggle("Crash", state.showCrashTester);
    toggle("Stick", state.showJoystick);
    ImGui::End();
}

void GizmoCheckboxes(GizmoToggles& toggles, int columns);

// Whether the console is open is kept in the model and not in PanelState, because the key, the
// three-finger tap and the toolbar button change it as well.
void DrawConsole(DevTools& tools, PanelState& state) {
    LogConsoleModel& console = tools.console();
    if (!console.open()) {
        return;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The first placement covers the lower half of the display. With no ini file set in the
    // overlay's Init, a moved window returns to this place on the next run.
    ImGui::SetNextWindowPos(ImVec2(0, display.y * 0.5f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(display.x, display.y * 0.5f), ImGuiCond_FirstUseEver);
    bool open = true;
    // Begin returns false for a folded window, yet End must still be called to match it. The title
    // bar's close button clears the local flag, so it is written back to the model on both paths.
    if (!ImGui::Begin("Log console", &open)) {
        ImGui::End();
        console.SetOpen(open);
        return;
    }
    console.SetOpen(open);
    // Taken over once, on the first unfolded frame; after that the buffer belongs to the text
    // field, and copying again would overwrite what is being typed.
    if (!state.filterTaken) {
        const std::string filter = console.textFilter();
        // Copies at most 127 characters. The array starts zeroed, so its last byte remains the
        // terminator even when the filter is longer.
        std::strncpy(state.filter.data(), filter.c_str(), state.filter.size() - 1);
        state.filterTaken = true;
    }
    for (const engine::LogLevel level :
         {engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error}) {
        // ImGui needs a bool to write to, so it gets a copy and the model hears of a change
        // through its setter.
        bool shown = console.levelShown(level);
        if (ImGui::Checkbox(std::string(engine::LogLevelName(level)).c_str(), &shown)) {
            console.SetLevelShown(level, shown);
        }
        ImGui::SameLine();
    }
    bool paused = console.paused();
    if (ImGui::Checkbox("pause", &paused)) {
        console.SetPaused(paused);
    }
    ImGui::SameLine();
    if (ImGui::Button("clear")) {
        console.Clear();
    }
    ImGui::SameLine();
    if (ImGui::Button("copy")) {
        const std::string text = console.CopyText();
        SDL_SetClipboardText(text.c_str());
        // Counts newline characters in the copied text. The count stays in the status line after
        // the copy; it is -1 until the first one, which hides that part.
        state.copiedLines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // The gizmos are toggled from the console too, folded away until wanted.
    if (ImGui::CollapsingHeader("gizmos")) {
        GizmoCheckboxes(tools.gizmos(), 3);
    }
    ImGui::SetNextItemWidth(-1);
    // Reports true on the frames where the text was edited. It runs before the lines are fetched
    // below, so the list already follows the character just typed.
    if (ImGui::InputTextWithHint("##filter", "filter the lines by text", state.filter.data(),
                                 state.filter.size())) {
        console.SetTextFilter(state.filter.data());
    }
    // One snapshot serves the count, the row list and the follow logic, so all three agree within
    // the frame.
    const std::vector<ConsoleLine> lines = console.VisibleLines();
    std::string status = fmt::format("{} of {} lines shown", lines.size(), console.lineCount());
    if (state.copiedLines >= 0) {
        status += fmt::format(", {} copied to the clipboard", state.copiedLines);
    }
    if (paused) {
        status += ", paused";
    }
    ImGui::TextDisabled("%s", status.c_str());
    ImGui::BeginChild("##lines", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    // The font does not change between here and the matching pop, so testing the same pointer
    // twice keeps ImGui's font stack balanced.
    if (state.monoFont != nullptr) {
        ImGui::PushFont(state.monoFont);
    }
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(lines.size()));
    // The clipper hands out the index range that is in view, so the cost of formatting follows the
    // height of the window and not the length of the log.
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ConsoleLine& line = lines[static_cast<size_t>(i)];
            ImGui::PushStyleColor(ImGuiCol_Text, LevelColor(line.level));
            // Unformatted output matters for log text: a percent sign in a message must not be
            // read as a format code.
            ImGui::TextUnformatted(LogConsoleModel::FormatLine(line).c_str());
            ImGui::PopStyleColor();
        }
    }
    if (state.monoFont != nullptr) {
        ImGui::PopFont();
    }
    // Follows the newest line unless the developer scrolled up (with no new line this frame) or paused.
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4;
    // Within 4 units of the end counts as the bottom. A change in the number of lines, whether
    // from new messages, a filter or a clear, leaves the follow state as it was, since the view
    // may then be off the bottom without anyone having scrolled.
    if (atBottom) {
        state.followConsole = true;
    } else if (lines.size() == state.consoleLinesShown) {
        state.followConsole = false;
    }
    // Updated after the comparison above, which needs the count of the previous frame.
    state.consoleLinesShown = lines.size();
    if (!paused && state.followConsole) {
        // The cursor stands just after the last row here, and 1.0 aligns that spot with the bottom
        // edge of the view.
        ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    ImGui::End();
}

void DrawFramePanel(DevTools& tools, PanelState& state) {
    if (!state.showFrame) {
        return;
    }
    const FrameReadout frame = tools.frameStats().Read();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (1, 0) places the window by its top right corner, 4 units in from the display's
    // right edge, whatever width the contents give it.
    ImGui::SetNextWindowPos(ImVec2(display.x - 4, 40), ImGuiCond_FirstUseEver, ImVec2(1, 0));
    if (ImGui::Begin("Frame", &state.showFrame,
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize)) {
        // At 60 fps this shows 16.67 ms. Before a rate is known, fps can be 0 and the time is
        // shown as 0 to avoid the division.
        ImGui::Text("%.0f fps  %.2f ms", frame.fps, frame.fps > 0 ? 1000.0 / frame.fps : 0.0);
        ImGui::Text("logic %.2f  render %.2f  rest %.2f", frame.logicMs, frame.renderMs, frame.restMs);
        ImGui::Separator();
        ImGui::Text("objects %zu", frame.objects);
        ImGui::Text("tweens %d  sequences %d", frame.tweens, frame.sequences);
        ImGui::Text("routines %zu", frame.routines);
        ImGui::Text("pools %d  waiting %zu", frame.pools, frame.pooledWaiting);
        ImGui::Text("time scale %.2f", static_cast<double>(frame.timeScale));
        ImGui::Separator();
        ImGui::Text("scene %d '%s'", frame.buildIndex, frame.scene.c_str());
        if (frame.rings > 0) {
            // Shows the ring being played: 2 finished of 5 reads as ring 3 of 5. The minimum keeps
            // it at 5 of 5 once all are finished, where the sum would give 6.
            ImGui::Text("ring %d of %d", std::min(frame.ringsFinished + 1, frame.rings), frame.rings);
        }
    }
    ImGui::End();
}

/// One checkbox per gizmo, `columns` to a row.
void GizmoCheckboxes(GizmoToggles& toggles, int columns) {
    // Walks the enum by number, so the kinds must run from 0 without gaps and Count must stay
    // last.
    for (size_t i = 0; i < static_cast<size_t>(GizmoKind::Count); ++i) {
        const auto kind = static_cast<GizmoKind>(i);
        // With 3 columns, index 3 starts a new row and index 4 goes to 4 % 3 = 1, at 170 units.
        // With 1 column the remainder is 0 each time, which gives a plain list. The column count
        // must not be 0.
        if (i % static_cast<size_t>(columns) != 0) {
            ImGui::SameLine(static_cast<float>(i % static_cast<size_t>(columns)) * 170);
        }
        bool on = toggles[kind];
        if (ImGui::Checkbox(std::string(GizmoName(kind)).c_str(), &on)) {
            toggles.Set(kind, on);
        }
    }
}

// Shows the window with the checkboxes and nothing more: closing it leaves the chosen gizmos on,
// since DrawGizmos looks at the toggles and not at this flag. The console's folded section edits
// the same toggles.
void DrawGizmoToggles(DevTools& tools, PanelState& state) {
    if (!state.showGizmos) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(4, 40), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Gizmos", &state.showGizmos, ImGuiWindowFlags_AlwaysAutoResize)) {
        GizmoCheckboxes(tools.gizmos(), 1);
    }
    ImGui::End();
}

void DrawGizmos(DevTools& tools) {
    // With no gizmo on, the collecting is skipped altogether.
    if (!tools.gizmos().Any()) {
        return;
    }
    // The background list lies behind the ImGui windows, so the outlines never cover a panel.
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    const GizmoFrame frame = CollectGizmos(tools.gizmos());
    for (const GizmoLine& line : frame.lines) {
        WorldLine(draw, line.from, line.to, ToImColor(line.color));
    }
    for (const GizmoSphere& sphere : frame.spheres) {
        WorldRing(draw, sphere.centre, sphere.radius, ToImColor(sphere.color));
    }
    for (const GizmoBox& box : frame.boxes) {
        WorldBox(draw, box.box, ToImColor(box.color));
    }
    for (const GizmoLabel& label : frame.labels) {
        // A label whose point cannot be projected is dropped for this frame.
        if (const auto at = ToScreen(label.at)) {
            draw.AddText(*at, ToImColor(label.color), label.text.c_str());
        }
    }
}

void DrawCrashTester(DevTools& tools, PanelState& state) {
    if (!state.showCrashTester) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(4, 250), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 0), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Crash-report tester", &state.showCrashTester)) {
        CrashReportTester& tester = tools.crashTester();
        // Both the manager and its reporter may be absent, so each is tested before the queue is
        // read.
        if (const game::FirebaseManager* manager = game::FirebaseManager::instance.Get();
            manager != nullptr && manager->crashReporter() != nullptr) {
            ImGui::Text("crash reporter: %zu reports waiting to be sent",
                        manager->crashReporter()->QueuedCount());
        } else {
            ImGui::TextColored(ImVec4(1, 0.6f, 0.4f, 1), "no crash reporter running yet");
        }
        for (size_t i = 0; i < static_cast<size_t>(CrashProbe::Count); ++i) {
            const auto probe = static_cast<CrashProbe>(i);
            const std::string label = fmt::format("raise: {}", CrashProbeName(probe));
            // The label doubles as the button's ImGui identity, so two probes with the same name
            // would clash.
            if (ImGui::Button(label.c_str())) {
                tester.Fire(probe);
            }
            // Read after the button, so a probe raised by this click already shows its new state.
            const CrashReportTester::Status& status = tester.status(probe);
            // The order of the tests decides the verdict: a refusal hides the others, then comes a
            // probe never raised, then one that arrived. What is left for the last branch was
            // raised but has not arrived.
            if (!status.refused.empty()) {
                ImGui::TextColored(ImVec4(1, 0.5f, 0.4f, 1), "  %s", status.refused.c_str());
            } else if (status.fired == 0) {
                ImGui::TextDisabled("  not raised yet");
            } else if (status.reached) {
                ImGui::TextColored(ImVec4(0.45f, 1, 0.5f, 1), "  reached the crash reporter as \"%s\"",
                                   status.reportKind.c_str());
            } else {
                ImGui::TextColored(ImVec4(1, 0.85f, 0.4f, 1), "  raised, not at the crash reporter yet");
            }
        }
    }
    ImGui::End();
}

void DrawJoystick(DevTools& tools, PanelState& state) {
    DebugJoystick& stick = tools.joystick();
    if (!state.showJoystick) {
        // Hiding the panel from the toolbar could leave the stick held with nothing left to let it
        // go, so it is released here.
        if (stick.held()) {
            stick.Release();
        }
        return;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - 190, display.y - 330), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(186, 0), ImGuiCond_FirstUseEver);
    // The stick is let go whenever it is not being dragged, the window folded or closed included.
    bool grabbed = false;
    if (ImGui::Begin("Joystick", &state.showJoystick)) {
        ImGui::SetNextItemWidth(-1);
        ImGui::SliderFloat("##max", &stick.maxSpeed, 0.5f, 15.0f, "max %.1f points/s");
        constexpr float RADIUS = 70;
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        // Reserves the 140 x 140 square and takes the mouse for it. Without an item here, dragging
        // the stick would drag the window.
        ImGui::InvisibleButton("##stick", ImVec2(2 * RADIUS, 2 * RADIUS));
        const ImVec2 centre(origin.x + RADIUS, origin.y + RADIUS);
        if (ImGui::IsItemActive()) {
            // Up is positive although ImGui's y grows downwards: a pointer 35 units above the
            // centre gives 35 / 70 = 0.5. The button stays active when the pointer leaves it, so
            // the value passed can go beyond 1 or -1.
            stick.Hold((centre.y - ImGui::GetIO().MousePos.y) / RADIUS);
            grabbed = true;
        }
        ImDrawList& draw = *ImGui::GetWindowDrawList();
        draw.AddCircleFilled(centre, RADIUS, IM_COL32(40, 44, 56, 220));
        draw.AddCircle(centre, RADIUS, IM_COL32(200, 200, 220, 255), 0, 2);
        draw.AddLine(ImVec2(centre.x, centre.y - RADIUS), ImVec2(centre.x, centre.y + RADIUS),
                     IM_COL32(120, 120, 140, 255));
        // Drawn from the stick's own deflection and not from the pointer, so the knob shows what
        // the model holds. A deflection of 0.5 lifts it 35 units.
        const ImVec2 knob(centre.x, centre.y - stick.deflection() * RADIUS);
        draw.AddCircleFilled(knob, 18,
                             stick.held() ? IM_COL32(255, 140, 60, 255) : IM_COL32(170, 170, 190, 255));
        ImGui::Text("speed %.2f (%s)", static_cast<double>(stick.Speed()),
                    stick.Speed() > 0   ? "forward"
                    : stick.Speed() < 0 ? "back"
                                        : "still");
        if (const game::PathManager* path = game::PathManager::instance.Get()) {
            ImGui::Text("path point %.2f of %zu", static_cast<double>(path->currentPathPoint()),
                        path->path().size());
        }
        if (game::CarController::instance.Get() == nullptr) {
            ImGui::TextDisabled("no car in this scene");
        }
    }
    ImGui::End();
    // Reached with grabbed still false when the window was folded, because its contents were
    // skipped then.
    if (!grabbed && stick.held()) {
        stick.Release();
    }
}

void DrawTouchTest() {
    const TouchTestProbe* probe = TouchTestProbe::instance.Get();
    // No probe means the touch test scene is not running, and neither panel nor markers are drawn.
    if (probe == nullptr) {
        return;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(4, display.y * 0.16f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(display.x - 8, 0), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Touch test")) {
        ImGui::Text("%d touches so far; fingers now:", probe->touchesBegun());
        if (probe->fingers().empty()) {
            ImGui::TextDisabled("  none: touch or click the screen");
        }
        for (const FingerReadout& finger : probe->fingers()) {
            ImGui::Text("  finger %d at (%.0f, %.0f) %s, over %s", finger.fingerId,
                        static_cast<double>(finger.position.x), static_cast<double>(finger.position.y),
                        std::string(TouchPhaseName(finger.phase)).c_str(), finger.element.c_str());
        }
    }
    ImGui::End();
    // The foreground list lies above the windows, so a finger resting on a panel still shows its
    // marker. This comes after End, so folding the window does not hide the markers.
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    for (const FingerReadout& finger : probe->fingers()) {
        const ImVec2 size = display;
        // The same scaling and flip as in ToScreen, but finger positions are already screen
        // pixels, so no camera is needed.
        const float sx = size.x / static_cast<float>(std::max(engine::Screen::width(), 1));
        const float sy = size.y / static_cast<float>(std::max(engine::Screen::height(), 1));
        const ImVec2 at(finger.position.x * sx,
                        (static_cast<float>(engine::Screen::height()) - finger.position.y) * sy);
        // A finger that has just lifted or was cancelled is still drawn, in grey, for as long as
        // the probe lists it.
        const bool down =
            finger.phase != engine::TouchPhase::Ended && finger.phase != engine::TouchPhase::Canceled;
        const ImU32 color = down ? IM_COL32(255, 220, 60, 255) : IM_COL32(160, 160, 160, 200);
        draw.AddCircle(at, 34, color, 0, 3);
        draw.AddLine(ImVec2(at.x - 44, at.y), ImVec2(at.x + 44, at.y), color);
        draw.AddLine(ImVec2(at.x, at.y - 44), ImVec2(at.x, at.y + 44), color);
        const std::string label =
            fmt::format("{} {}\n{}", finger.fingerId, TouchPhaseName(finger.phase), finger.element);
        draw.AddText(ImVec2(at.x + 38, at.y + 6), color, label.c_str());
    }
}

/// The ground point under an ImGui position at the probes' height, when the camera's ray meets it.
std::optional<Vector3> GroundUnder(const ImVec2& at) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return std::nullopt;
    }
    const engine::Ray ray = camera->ScreenPointToRay(ToEngineScreen(at));
    // A ray almost level with the ground would make the division below blow up or throw the probe
    // far away.
    if (std::abs(ray.direction.y) < 1e-4f) {
        return std::nullopt;
    }
    // Solves origin.y + distance * direction.y = PROBE_HEIGHT. For a height of 1, a ray from y =
    // 10 with direction.y = -0.5 gives (1 - 10) / -0.5 = 18. A result of 0 or less lies behind the
    // ray's start and is refused.
    const float distance = (OverlapTestBench::PROBE_HEIGHT - ray.origin.y) / ray.direction.y;
    if (distance <= 0) {
        return std::nullopt;
    }
    return ray.GetPoint(distance);
}

void DrawOverlapTest(PanelState& state) {
    OverlapTestBench* bench = OverlapTestBench::instance.Get();
    if (bench == nullptr) {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    // Dragging a probe: a press on the play area near a probe takes it; it follows the pointer on the ground.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !io.WantCaptureMouse) {
        state.dragging = 0;
        // The reach is 70 ImGui units, and the nearest probe within it wins: with the sphere 40
        // away and the box 25, the box is taken. An exact tie stays with the sphere, which is
        // tested first.
        float best = 70;
        int index = 1;
        for (const engine::Transform* probe : {bench->sphereProbe(), bench->boxProbe()}) {
            if (probe != nullptr) {
                if (const auto at = ToScreen(probe->position())) {
                    const float d = std::hypot(at->x - io.MousePos.x, at->y - io.MousePos.y);
                    if (d < best) {
                        best = d;
                        state.dragging = index;
                    }
                }
            }
            // Advances even when a probe is missing, so the box keeps number 2 without a sphere.
            ++index;
        }
    }
    // Tested apart from the press, so a release above a panel ends the drag as well.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        state.dragging = 0;
    }
    if (state.dragging != 0) {
        // When the pointer is over the sky there is no ground point, and the probe waits where it
        // was.
        if (const auto ground = GroundUnder(io.MousePos)) {
            if (state.dragging == 1) {
                bench->MoveSphereProbe(*ground);
            } else {
                bench->MoveBoxProbe(*ground);
            }
        }
    }

    // The colliders, lit where the probes find them with every layer.
    const std::vector<QueryReadout>& readouts = bench->readouts();
    const QueryReadout* everything = readouts.empty() ? nullptr : &readouts.front();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    for (const engine::Ref<engine::Collider>& ref : bench->colliders()) {
        const engine::Collider* collider = ref.Get();
        // A reference can come back empty, so it is checked each frame before use.
        if (collider == nullptr) {
            continue;
        }
        const std::string& name = collider->sceneObject().name();
        // The readouts hold names, so a collider is matched by name, and two that share a name
        // light up together.
        const auto found = [&](const std::vector<std::string>& hits) {
            return std::find(hits.begin(), hits.end(), name) != hits.end();
        };
        const bool hit =
            everything != nullptr && (found(everything->sphereHits) || found(everything->boxHits));
        WorldShapeOutline(draw, collider->worldShape(),
                          hit ? IM_COL32(255, 80, 60, 255) : IM_COL32(220, 220, 230, 160));
        // The label sits 0.9 above the object's position, clear of its centre.
        if (const auto at = ToScreen(collider->transform().position() + Vector3{0, 0.9f, 0})) {
            draw.AddText(*at, IM_COL32(255, 255, 255, 230), name.c_str());
        }
    }
    if (const engine::Transform* sphere = bench->sphereProbe()) {
        WorldRing(draw, sphere->position(), OverlapTestBench::SPHERE_RADIUS, IM_COL32(80, 220, 255, 255));
    }
    if (const engine::Transform* box = bench->boxProbe()) {
        // Size and turn come from the bench's constants, so the outline follows when those are
        // changed.
        WorldBox(draw,
                 engine::WorldShape::Box(box->position(), Vector3::One() * OverlapTestBench::BOX_HALF_EXTENT,
                                         engine::Quaternion::Euler(0, OverlapTestBench::BOX_TURN_DEGREES, 0)),
                 IM_COL32(255, 220, 80, 255));
    }

    // Starts at 56% of the height and takes the other 44%: on a display 1000 high it spans 560 to
    // 1000, leaving the upper part free for dragging.
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y * 0.56f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.44f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Overlap test")) {
        ImGui::TextWrapped(
            "Drag the sphere (blue) or the box (yellow). What each query returns with each mask:");
        // Unlike End, EndTable may be called only when BeginTable returned true, hence its place
        // inside the branch.
        if (ImGui::BeginTable("##queries", 3,
                              ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_SizingStretchProp)) {
            ImGui::TableSetupColumn("mask", ImGuiTableColumnFlags_WidthStretch, 0.9f);
            ImGui::TableSetupColumn("sphere finds", ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableSetupColumn("box finds", ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableHeadersRow();
            // Joins the hits with commas, so two hits a and b read "a, b"; a query without hits
            // shows a dash, which tells it from an unfilled cell.
            const auto names = [](const std::vector<std::string>& hits) {
                std::string text;
                for (const std::string& hit : hits) {
                    text += (text.empty() ? "" : ", ") + hit;
                }
                return text.empty() ? std::string("-") : text;
            };
            for (const QueryReadout& readout : readouts) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextWrapped("%s", readout.mask.name.c_str());
                ImGui::TableNextColumn();
                ImGui::TextWrapped("%s", names(readout.sphereHits).c_str());
                ImGui::TableNextColumn();
                ImGui::TextWrapped("%s", names(readout.boxHits).c_str());
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

} // namespace

void DrawPanels(DevTools& tools, PanelState& state) {
    if (!state.layoutChosen) {
        // The test scenes fill the screen with their own readouts: the frame panel starts closed there.
        state.layoutChosen = true;
        // Looked at once, on the first frame drawn. A test scene entered later does not close the
        // frame panel, and a panel reopened by hand stays open.
        if (TouchTestProbe::instance.Get() != nullptr || OverlapTestBench::instance.Get() != nullptr) {
            state.showFrame = false;
        }
    }
    if (state.uiFont != nullptr) {
        ImGui::PushFont(state.uiFont);
    }
    // Gizmos and the overlap outlines share the background list, where later drawing covers
    // earlier, so the probes' outlines come out on top.
    DrawGizmos(tools);
    DrawOverlapTest(state);
    DrawTouchTest();
    DrawToolbar(tools, state);
    DrawFramePanel(tools, state);
    DrawGizmoToggles(tools, state);
    DrawCrashTester(tools, state);
    DrawJoystick(tools, state);
    DrawConsole(tools, state);
    if (state.uiFont != nullptr) {
        ImGui::PopFont();
    }
}

} // namespace app::dev
