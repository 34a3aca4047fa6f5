#pragma once

#include "engine/backend/sdl/WindowOverlay.h"

#include <memory>

namespace engine {
class SdlHost;
}

namespace app::dev {

class DevTools;

/// Makes the development tools' overlay for a window host: Dear ImGui over the game (the log console,
/// the frame panel, the gizmos, the crash-report tester, the debug joystick and the test scenes' panels),
/// drawn by our own GLES 3 renderer. Null, with an error line, when it cannot be set up: the game then runs
/// without it.
std::unique_ptr<engine::WindowOverlay> MakeDevOverlay(engine::SdlHost& host, DevTools& tools);

} // namespace app::dev
