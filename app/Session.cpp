#include "app/Session.h"

#include "app/Platform.h"
#include "app/ShowcaseScene.h"
#include "app/StageStats.h"
#include "app/StatusReporter.h"
#include "app/bot/AutoplayBot.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/GameContent.h"
#include "game/settings/SettingsPopUp.h"
#include "sdk/ads/MediationSdk.h"
#include "sdk/platform/NotificationPermission.h"
#include "sdk/platform/StoreReview.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <limits>

namespace app {

namespace {

// Ten simulated seconds when no frame count is given.
constexpr int DEFAULT_HEADLESS_FRAMES = 600;
// Four simulated hours: far beyond what the bot needs for every shipped stage.
constexpr int AUTOPLAY_FRAME_BOUND = 4 * 3600 * 60;
// A run of a given number of stages: an hour of play each at most (the largest shipped city takes the bot
// about 21 minutes).
constexpr int64_t AUTOPLAY_FRAMES_PER_STAGE = 3600 * 60;

} // namespace

Session::Session(Options options)
    : options_(std::move(options)),
      dataFolder_(options_.dataDir.empty() ? engine::DefaultDataFolder() : options_.dataDir),
      finger_(options_.devHold) {}

Session::~Session() = default;

bool Session::Load() {
    loaded_ = BuildGame() && OpenServices();
    return loaded_;
}

bool Session::OpenServices() {
    if (options_.scene == "showcase") {
        return true; // a scene of the renderer's, without a game to talk for
    }
    std::string error;
    // The embedded services serve the remote configuration of the content the run read.
    services_ = platform::OpenServices(options_.services, dataFolder_,
                                       game::RemoteConfigPathIn(build_.content->folder), error);
    if (!services_) {
        engine::Log::Error("The online services could not be set up ({}): {}", options_.services, error);
        return false;
    }
    return true;
}

void Session::Start(bool lockstepNetwork, bool window) {
    ENGINE_ASSERT(loaded_, "a session starts only after a successful Load");
    // The game's requests run off the main thread (a worker, the browser) and complete on it, at a frame.
    engine::Http::Install(engine::Engine::Current(), platform::MakeHttpClient()).SetLockstep(lockstepNetwork);
    // The simulated phone's safe area, before any scene lays out its interface.
    if (const std::optional<engine::SafeAreaInsets> insets = engine::ParseSafeAreaInsets(options_.safeArea)) {
        engine::Screen::SetSafeAreaInsets(*insets);
    }
    // The store's review service: a window shows its sheet; a headless run completes it unless told.
    const std::string review = !options_.review.empty() ? options_.review : window ? "ask" : "ok";
    sdk::StoreReview::Get().configuredOutcome =
        sdk::ParseReviewOutcome(review).value_or(sdk::ReviewOutcome::Ask);
    // The platform's permission dialog: a window asks the player; a headless run allows unless told.
    const std::string permission = !options_.permission.empty() ? options_.permission
                                   : window                     ? "ask"
                                                                : "allow";
    sdk::NotificationPermission::Get().configuredAnswer =
        sdk::ParsePermissionAnswer(permission).value_or(sdk::PermissionAnswer::Ask);
    // The mediation SDK's stand-in, as the content describes it, drawing from the run's seed; in lockstep
    // like the network, so an ad's callbacks land at the same frame on any machine.
    if (build_.content != nullptr) {
        sdk::ads::Mediation::Install(engine::Engine::Current(), build_.content->ads, options_.seed)
            .SetLockstep(lockstepNetwork);
    }
    reporter_ = std::make_unique<StatusReporter>(StatusReporter::Options{
        .stageFiles = build_.stageFiles, .statusLines = !options_.autoplay, .out = &std::cout});
    if (options_.autoplay) {
        AutoplayBot::Options bot{.out = &std::cout, .takeOffers = options_.botOffers};
        if (!options_.trace.empty()) {
            trace_ = std::make_unique<std::ofstream>(options_.trace, std::ios::trunc);
            if (*trace_) {
                bot.trace = trace_.get();
            } else {
                // The run is worth more than its trace: play on without one.
                engine::Log::Error("Cannot write the trace to '{}'; playing on without it", options_.trace);
                trace_.reset();
            }
        }
        bot_ = std::make_unique<AutoplayBot>(bot);
        if (!options_.stageStats.empty()) {
            stageStats_ = std::make_unique<StageStatsRecorder>(options_.stageStats);
        }
    }
    // The showcase stands alone; a stage file opens outside the build list, which is still set.
    if (options_.scene.empty()) {
        engine::SceneManager::SetBuildList(build_.scenes);
    }
    if (firstScene_.build) {
        engine::SceneManager::LoadScene(firstScene_);
    } else {
        engine::SceneManager::LoadScene(0);
    }
}

void Session::AfterFrame() {
    if (reporter_) {
        reporter_->AfterFrame();
    }
    finger_.AfterFrame();
    if (options_.devSettings && !settingsOpened_ && game::RoadManager::IsStageReady()) {
        if (game::SettingsPopUp* settings = game::SettingsPopUp::instance.Get()) {
            settings->Show();
            settingsOpened_ = true;
        }
    }
    if (bot_) {
        bot_->AfterFrame();
        // Measured in the frame the bot saw the stage end, with the ended stage still open.
        const auto& cleared = bot_->clearedStages();
        if (stageStats_) {
            stageStats_->AfterFrame();
        }
        if (stageStats_ && cleared.size() > statsRecorded_) {
            statsRecorded_ = cleared.size();
            stageStats_->Record(statsRecorded_, cleared.back());
        }
    }
}

bool Session::Done() const {
    return !options_.frames && bot_ && bot_->clearedStages().size() >= StagesToClear();
}

int Session::Finish(int framesRun) const {
    if (bot_) {
        const auto& cleared = bot_->clearedStages();
        std::cout << fmt::format("[bot] {} of {} stages cleared in {:.0f} s of play\n", cleared.size(),
                                 StagesToClear(), engine::Time::time());
        std::cout.flush();
        if (!options_.frames && cleared.size() < StagesToClear()) {
            engine::Log::Error("The bot did not clear every stage within {} frames", HeadlessFrames());
            return 1;
        }
    }
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    std::cout << fmt::format(
        "[game] done: {} frames, {:.2f} s simulated, in scene {} '{}' ({}), data in {}\n", framesRun,
        engine::Time::time(), scene.buildIndex(), scene.name(), options_.dev ? "dev" : "release",
        engine::Engine::Current().dataFolder());
    std::cout.flush();
    return 0;
}

int Session::HeadlessFrames() const {
    if (options_.frames) {
        return *options_.frames;
    }
    if (!options_.autoplay) {
        return DEFAULT_HEADLESS_FRAMES;
    }
    const int64_t bound =
        options_.stages ? *options_.stages * AUTOPLAY_FRAMES_PER_STAGE : AUTOPLAY_FRAME_BOUND;
    return static_cast<int>(
        std::min<int64_t>(std::max<int64_t>(bound, AUTOPLAY_FRAME_BOUND), std::numeric_limits<int>::max()));
}

size_t Session::StagesToClear() const {
    if (options_.stages) {
        return static_cast<size_t>(*options_.stages);
    }
    return options_.stage.empty() ? build_.stageFiles.size() : 1;
}

// --- What the run plays ---

bool Session::BuildGame() {
    if (options_.scene == "showcase") {
        firstScene_ = ShowcaseSceneBuilder();
        return true;
    }
    const game::StageOptions stageOptions{.dev = options_.dev, .autoDemolishInterval = options_.devDemolish};
    const std::string content =
        options_.contentDir.empty() ? game::DefaultContentFolder() : options_.contentDir;
    // Everything the run plays is read here, once: --content reaches every file.
    build_ = game::MakeGameBuild(content, stageOptions,
                                 options_.ads == "test" ? game::AdsProviderKind::Test
                                                        : game::AdsProviderKind::Mediation);
    if (build_.stageFiles.empty()) {
        engine::Log::Error("No playable stage in '{}'; nothing to run", content);
        return false;
    }
    // A broken stage file is refused before any host opens.
    if (!options_.stage.empty() &&
        !game::MakeSingleStageScene(options_.stage, build_, firstScene_, stageOptions)) {
        return false;
    }
    return true;
}

} // namespace app
