#pragma once

#include "engine/log/Log.h"

#include <string>
#include <string_view>

namespace game {

/// A logger that prefixes every line with its name: "IntrReachMgr | probe failed". Error lines reach the
/// crash reporter through the engine log's listeners.
class NamedLogger {
public:
    explicit NamedLogger(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    void Log(std::string_view message) const { engine::Log::Info("{} | {}", name_, message); }
    void LogWarning(std::string_view message) const { engine::Log::Warning("{} | {}", name_, message); }
    void LogError(std::string_view message) const { engine::Log::Error("{} | {}", name_, message); }

private:
    std::string name_;
};

/// The game-wide logging entry point. It deliberately produces no output: the toolkit reports routine
/// events (a duplicate singleton removing itself, a lookup of an unknown layer) through it, and shipping
/// builds keep those out of the log. Anything that must be seen goes through NamedLogger or engine::Log.
class Logger {
public:
    enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2 };

    static void Log(std::string_view /*message*/) {}
    static void Log(std::string_view /*message*/, LogLevel /*level*/) {}
    static void Log(std::string_view /*message*/, LogLevel /*level*/, const void* /*context*/) {}
};

} // namespace game
