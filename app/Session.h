#pragma once

#include "app/CommandLine.h"
#include "app/FingerHolder.h"
#include "engine/scene/Scene.h"
#include "game/scenes/GameBuild.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace app {

class AutoplayBot;
class ServicesHandle;
class StageStatsRecorder;
class StatusReporter;

/// One run of the game, whichever host drives its frames: what it plays, the first scene it opens, and
/// the helpers that watch or play each frame (status reporter, autoplay bot, held finger), as the options
/// say.
///
/// Order: Load (no engine context needed), then, with the host's engine context current, Start, then
/// AfterFrame after each frame until the host stops or Done, then Finish for a headless run's summary.
class Session {
public:
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Reads what this run plays: the build list, or the single stage file, or the showcase. False (the
    /// faults logged) when there is nothing to play.
    bool Load();
    /// Gives the engine context its HTTP client (in lockstep with the frames for a simulated run, so the
    /// network's latency never changes what happens when), creates the reporter, the bot and the finger
    /// as the options ask, and opens the first scene (the entry scene, the stage file, or the showcase).
    /// Needs a successful Load and a current engine context.
    /// `window`: the run shows a window, so the permission dialog waits for the player unless --permission
    /// answers it.
    void Start(bool lockstepNetwork = true, bool window = false);
    /// Lets the reporter, the finger and the bot look at the frame just run.
    void AfterFrame();
    /// True once the bot has cleared every stage of the run (or the --stages count), when no frame count
    /// was given.
    bool Done() const;
    /// Prints the summary lines of a headless run of `framesRun` frames (the engine context still
    /// current) and returns the process exit code: 1 when the bot fell short of clearing every stage.
    int Finish(int framesRun) const;

    /// Frames a headless run goes on for: the given count, else a bound for the bot or a short look.
    int HeadlessFrames() const;
    const std::string& dataFolder() const { return dataFolder_; }

private:
    /// Stages the bot must clear for the run to be done.
    size_t StagesToClear() const;

    // --- What the run plays ---
    /// Every call that builds the game from its content, in one place; false when there is nothing to
    /// play.
    bool BuildGame();
    /// Sets up the online services the options name; false (logged) when they cannot be.
    bool OpenServices();

    Options options_;
    std::string dataFolder_;
    /// The build list (index 0 the entry scene) with its stage files; empty for the showcase.
    game::GameBuild build_;
    /// What Start opens instead of the entry scene (the stage file's scene, or the showcase), when set.
    engine::SceneBuilder firstScene_;
    bool loaded_ = false;

    /// The online services of the run (the embedded emulator, or where they are), open from Load on.
    std::unique_ptr<ServicesHandle> services_;
    std::unique_ptr<StatusReporter> reporter_;
    std::unique_ptr<AutoplayBot> bot_;
    std::unique_ptr<StageStatsRecorder> stageStats_;
    size_t statsRecorded_ = 0;
    /// The bot's trace file, open while the run goes (--trace).
    std::unique_ptr<std::ofstream> trace_;
    FingerHolder finger_;
    bool settingsOpened_ = false;
};

} // namespace app
