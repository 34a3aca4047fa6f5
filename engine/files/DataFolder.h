#pragma once

#include <string>

namespace engine {

/// Returns the folder for saves and settings: $XDG_DATA_HOME/<appName> when that variable is an
/// absolute path, else $HOME/.local/share/<appName>, else <current folder>/<appName>-data.
/// Only computes the path; creating it is the caller's job. The command line may override it.
std::string DefaultDataFolder(const std::string& appName = "demolition");

/// Returns a and b joined by exactly one '/', with b taken as relative to a; an empty side
/// yields the other unchanged.
std::string JoinPath(const std::string& a, const std::string& b);

} // namespace engine
