#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace engine {

/// An X server without a screen (Xvfb, from Debian's xvfb package) started by this process, so that
/// a window can be made where there is no display: tests, benchmarks, screenshots on a build machine.
/// It lives as long as this object; DISPLAY points at it meanwhile.
class VirtualDisplay {
public:
    /// True when a display seems to be there already (DISPLAY or WAYLAND_DISPLAY set).
    static bool DisplayAvailable();
    /// Starts Xvfb with one width x height screen and points DISPLAY at it; null with the reason in
    /// `error` when Xvfb is missing or does not come up within a few seconds.
    static std::unique_ptr<VirtualDisplay> Start(int width, int height, std::string& error);
    /// Nothing (and no error) when a display is available, else Start.
    static std::unique_ptr<VirtualDisplay> StartIfNeeded(int width, int height, std::string& error);

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    /// Stops the server and restores DISPLAY.
    ~VirtualDisplay();

    /// The display name, such as ":1".
    const std::string& name() const { return name_; }

private:
    VirtualDisplay(pid_t server, std::string name, std::string previousDisplay, bool hadDisplay);

    pid_t server_;
    std::string name_;
    std::string previousDisplay_;
    bool hadDisplay_;
};

} // namespace engine
