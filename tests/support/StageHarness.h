#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/settings/StoredSettings.h"
#include "game/grid/BreakableKindDef.h"
#include "game/popups/PopupsContent.h"
#include "game/rewarded/OffersContent.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageDef.h"
#include "game/tutorial/TutorialManager.h"
#include "game/upgrades/EconomyContent.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

struct StageHarnessOptions {
    /// Where saves go; empty: nothing is saved.
    std::string dataFolder{};
    uint64_t seed = 1;
    /// The stage's switches; the sounds are synthesised at a low rate to keep tests quick.
    StageOptions stage{.soundSampleRate = 8000};
    /// The economy tables; none: the built-in ones.
    std::optional<EconomyContent> economy{};
    /// The popups' values; none: the built-in ones.
    std::optional<PopupsContent> popups{};
    /// The rewarded offers; none: the built-in ones.
    std::optional<OffersContent> offers{};
    /// The stored settings say the first-play tutorial is over: it removes itself at once.
    bool tutorialDone = false;
};

/// A stage built into its own headless context through the game's installers (all of them by default,
/// or the ones a test names, in the game's order), as the build list builds one. It keeps its own copies
/// of the stage and the catalogue, which the build refers to.
class StageHarness {
public:
    StageHarness(StageDef stage, BreakableCatalog breakables,
                 const std::vector<StageInstaller>& installers = GameStageInstallers(),
                 StageHarnessOptions options = {})
        : stage_(std::move(stage)), breakables_(std::move(breakables)), options_(std::move(options)),
          host(engine::HeadlessHostConfig{.seed = options_.seed, .dataFolder = options_.dataFolder}),
          build(BuildStage(host.engine().activeScene(), stage_, breakables_, installers,
                           options_.economy ? &*options_.economy : nullptr, options_.stage,
                           options_.popups ? &*options_.popups : nullptr,
                           options_.offers ? &*options_.offers : nullptr)) {}

    StageHarness(const StageHarness&) = delete;
    StageHarness& operator=(const StageHarness&) = delete;

private:
    // Declared before the build, which refers to them.
    StageDef stage_;
    BreakableCatalog breakables_;
    StageHarnessOptions options_;

public:
    engine::HeadlessHost host;

private:
    // Written between the host and the build: the stage wakes to these settings.
    bool settingsWritten_ = WriteSettings();

public:
    StageBuild build;

    const StageSceneObjects& objects() const { return build.objects; }

private:
    bool WriteSettings() {
        if (options_.tutorialDone) {
            host.engine().settings().SetInt(TutorialManager::TUTORIAL_INDEX_KEY,
                                            TutorialManager::FINISHED_INDEX);
        }
        return true;
    }

public:
    /// Steps frames until the stage's start-up is over; false when it did not end within `maxFrames`.
    bool StepUntilReady(int maxFrames = 30) {
        return RoadManager::IsStageReady() || host.StepUntil(&RoadManager::IsStageReady, maxFrames);
    }
};

/// BuildStage for tests that only need the grid's objects back; the installers run as in BuildStage.
inline StageSceneObjects BuildStageScene(engine::Scene& scene, const StageDef& stage,
                                         const BreakableCatalog& breakables,
                                         const std::vector<StageInstaller>& installers = {}) {
    return BuildStage(scene, stage, breakables, installers).objects;
}

} // namespace game::test
