#pragma once

#include "engine/events/Event.h"

#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Scene;
} // namespace engine

namespace app {

/// Prints a line whenever a scene opens and, when asked, one status line per simulated second. Made while
/// an engine context is current; it listens to that context's scene loads until it is destroyed.
class StatusReporter {
public:
    struct Options {
        /// The stage files of the build list, in build order (build index = position + 1).
        std::vector<std::string> stageFiles;
        /// One status line per simulated second.
        bool statusLines = true;
        std::ostream* out = nullptr;
    };

    explicit StatusReporter(Options options);
    ~StatusReporter();
    StatusReporter(const StatusReporter&) = delete;
    StatusReporter& operator=(const StatusReporter&) = delete;

    /// Prints the status line when a simulated second has passed since the last one.
    void AfterFrame();

private:
    void Opened(const engine::Scene& scene);

    Options options_;
    engine::Engine* engine_;
    engine::SubscriptionId subscription_ = 0;
    double nextReport_ = 1;
};

} // namespace app
