#pragma once

#include <array>
#include <cstddef>

struct ImFont;

namespace app::dev {

class DevTools;

/// What the panels keep between frames: which are shown, the filter being typed, a drag under way.
struct PanelState {
    ImFont* uiFont = nullptr;
    ImFont* monoFont = nullptr;
    bool showFrame = true;
    /// The first frame decides which panels start open.
    bool layoutChosen = false;
    bool showGizmos = false;
    bool showCrashTester = false;
    bool showJoystick = false;
    std::array<char, 128> filter{};
    bool filterTaken = false;
    /// The console's last copy, for its status line.
    int copiedLines = -1;
    /// The console scrolls along with new lines while its view is at the bottom.
    bool followConsole = true;
    size_t consoleLinesShown = 0;
    /// The overlap test's probe being dragged: 0 none, 1 the sphere, 2 the box.
    int dragging = 0;
};

/// Draws every panel of the tools for one ImGui frame (between NewFrame and Render), and the gizmos on
/// the background, over the game of the current engine context.
void DrawPanels(DevTools& tools, PanelState& state);

} // namespace app::dev
