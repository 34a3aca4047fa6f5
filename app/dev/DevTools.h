#pragma once

#include "app/dev/CrashReportTester.h"
#include "app/dev/DebugJoystick.h"
#include "app/dev/FrameStats.h"
#include "app/dev/Gizmos.h"
#include "app/dev/LogConsoleModel.h"

#include <string>

namespace app::dev {

/// The development tools of one `--dev` run, without their window: the log console's lines, the frame
/// statistics, the gizmo toggles, the crash-report tester and the debug joystick. The session makes it
/// when the run is a development one (before anything logs, so the console has every line) and lets it
/// look at each frame; the window's overlay shows it and works its buttons. A release run has none.
class DevTools {
public:
    struct Options {
        /// The console is open from the start.
        bool consoleOpen = false;
        /// The console's text filter from the start.
        std::string consoleFilter;
        /// Every gizmo is on from the start.
        bool gizmos = false;
    };

    explicit DevTools(Options options);
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;

    LogConsoleModel& console() { return console_; }
    FrameStats& frameStats() { return frameStats_; }
    GizmoToggles& gizmos() { return gizmos_; }
    CrashReportTester& crashTester() { return crashTester_; }
    DebugJoystick& joystick() { return joystick_; }

    /// After each frame: the joystick drives, the crash tester looks for its reports, and the physics world
    /// records its queries while a gizmo wants them (and only then).
    void AfterFrame();

private:
    LogConsoleModel console_;
    FrameStats frameStats_;
    GizmoToggles gizmos_;
    CrashReportTester crashTester_;
    DebugJoystick joystick_;
};

} // namespace app::dev
