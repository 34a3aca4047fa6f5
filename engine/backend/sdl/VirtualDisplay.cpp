/*
 * Runs an Xvfb server as a child process and keeps DISPLAY pointed at it while one object lives.
 * Start finds the program on PATH, forks and execs it, then blocks until the server has written
 * its display number to a pipe. Only then is DISPLAY changed, so the failure paths leave it as it
 * was. The object built at the end holds the server's pid and the old DISPLAY value, which the
 * destructor uses to undo both. DISPLAY belongs to the whole process, so a window library has to
 * open its connection after Start and close it before the object goes.
 */
#include "engine/backend/sdl/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

namespace {

/// The first Xvfb on PATH, empty when there is none.
std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With PATH "/a:/b" the first round tries "/a/Xvfb" and sets start to 3; the second finds no
    // colon, takes the end of the string (5), and start becomes 6, which ends the loop.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/Xvfb";
        // An empty PATH entry is passed over rather than read as the current folder.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

bool VirtualDisplay::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::StartIfNeeded(int width, int height, std::string& error) {
    if (DisplayAvailable()) {
        return nullptr;
    }
    return Start(width, height, error);
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string& error) {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) {
        error = "Xvfb is not installed (Debian package xvfb)";
        return nullptr;
    }
    // Plain pipe() leaves both ends open across exec, which the server needs to write to the
    // inherited descriptor.
    int ready[2];
    if (pipe(ready) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // Xvfb picks a free display number itself and writes it to the pipe once clients can connect.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {xvfb,   "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    // These pointers lead into the strings of args, so args must stay unchanged until execv. Both
    // are built before the fork, which spares the child from allocating memory.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // fork and exec rather than posix_spawn, to tie the server's life to ours: should this process
    // die without its destructors running, the kernel stops the server too.
    const pid_t server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        if (devNull >= 0) {
            // The copies made by dup2 do not inherit O_CLOEXEC, so they outlive the exec while
            // devNull itself closes.
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execv(xvfb.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // Kept at once, because the close calls below may overwrite errno.
    const int spawnError = errno;
    if (devNull >= 0) {
        close(devNull);
    }
    // While the parent held its own write end, read could not report the end of the pipe after the
    // server died.
    close(ready[1]);
    if (server < 0) {
        close(ready[0]);
        error = std::string("cannot start Xvfb: ") + std::strerror(spawnError);
        return nullptr;
    }

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again while the server is
        // silent.
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, 100) > 0) {
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof(buffer));
            if (got <= 0) {
                break; // the server closed the pipe: it failed to start
            }
            number.append(buffer, static_cast<size_t>(got));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        // SIGTERM is followed by a wait so that the child leaves no zombie behind.
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        error = "Xvfb did not come up";
        return nullptr;
    }
    const char* previous = std::getenv("DISPLAY");
    const bool hadDisplay = previous != nullptr;
    std::string previousValue = hadDisplay ? previous : "";
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    return std::unique_ptr<VirtualDisplay>(
        new VirtualDisplay(server, name, std::move(previousValue), hadDisplay));
}

VirtualDisplay::VirtualDisplay(pid_t server, std::string name, std::string previousDisplay, bool hadDisplay)
    : server_(server), name_(std::move(name)), previousDisplay_(std::move(previousDisplay)),
      hadDisplay_(hadDisplay) {}

VirtualDisplay::~VirtualDisplay() {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    // A DISPLAY that was set but empty is put back as empty; one that was not set is removed
    // again.
    if (hadDisplay_) {
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

} // namespace engine
