#include "engine/files/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

std::string DefaultDataFolder(const std::string& appName) {
    // The XDG base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return JoinPath(xdgDataHome, appName);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return JoinPath(JoinPath(home, ".local/share"), appName);
    }
    // "-data" keeps the folder from colliding with an executable named like the app when the
    // game is started from its build folder.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return JoinPath(error ? std::string() : current.string(), appName + "-data");
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    size_t end = a.size();
    while (end > 1 && a[end - 1] == '/') {
        --end;
    }
    size_t begin = 0;
    while (begin < b.size() && b[begin] == '/') {
        ++begin;
    }
    std::string joined = a.substr(0, end);
    if (joined.back() != '/') {
        joined += '/';
    }
    joined.append(b, begin);
    return joined;
}

} // namespace engine
