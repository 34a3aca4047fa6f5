#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// What the command line asked for.
struct Options {
    bool headless = false;
    /// Frames to run; unset runs the default length of a headless session.
    std::optional<int> frames;
    /// Overrides the data folder (stored settings, save files).
    std::string dataDir;
    /// Development build switches.
    bool dev = false;
    uint64_t seed = 1;
    /// Stage files to check (and nothing else to do).
    std::vector<std::string> validate;
    /// Stage files to demolish headless, ring by ring, until each level ends (and nothing else to do).
    std::vector<std::string> rehearse;
    /// A stage file to open directly, outside the build list (development).
    std::string stage;
    /// Where content/ lives; empty for the default.
    std::string contentDir;
    /// A built-in scene to open instead of the game ("showcase").
    std::string scene;
    /// Write the last frame to this PNG (window runs; a virtual display is started when there is none).
    std::string screenshot;
    /// Development: hold a finger on the play area from the start (the level starts and the car drives).
    bool devHold = false;
    /// Development: open the settings popup once the first stage is ready (for a look at it).
    bool devSettings = false;
    /// Development: seconds between automatic knock-downs of breakables beside the road (0: none).
    float devDemolish = 0;
    /// The autoplay bot plays instead of the player.
    bool autoplay = false;
    /// Stages the bot plays headless before the run is done; unset: every stage of the build once (the
    /// campaign goes on in random order after the last one, so any count can be played).
    std::optional<int> stages;
    /// Appends one JSON line per stage the bot clears to this file: memory, engine counts, error lines.
    std::string stageStats;
    /// The bot's trace: a CSV file with one row per simulated second of play (with --autoplay only).
    std::string trace;
    /// The bot claims every offer and popup reward it can (watching rewarded ads to their end).
    bool botOffers = false;
    /// Nothing was given on the command line (a run without a display then lets the bot play).
    bool noArguments = false;
    /// Frame-rate cap of a window run; unset paces by the display, 0 lifts the cap.
    std::optional<int> maxFps;
    /// The online services: "embedded" (an emulator inside the process), an http(s) URL of one, or "off".
    std::string services = "embedded";
    /// The answer to the notification-permission dialog: "allow", "deny" or "ask" (the dialog shows until
    /// tapped); unset: "ask" in a window, "allow" headless.
    std::string permission;
    /// Who serves the ads: "mediation" (the mediation SDK's stand-in) or "test" (AdTestIntegration).
    std::string ads = "mediation";
    /// The store-review service's answer: "ok", "error" (the request fails with an error code) or "ask"
    /// (the review sheet shows until tapped); unset: "ask" in a window, "ok" headless.
    std::string review;
    /// A phone's safe area to simulate: "TOP,BOTTOM" pixels or a named shape ("notch"); empty: none.
    std::string safeArea;
};

/// Parses argv. Returns the options, or an exit code when the program should stop: 0 after --help,
/// 2 after an unknown flag or a bad value (with a clear message on standard error).
struct ParseResult {
    Options options;
    std::optional<int> exitCode;
};
ParseResult ParseCommandLine(int argc, char** argv);

} // namespace app
