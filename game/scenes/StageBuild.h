#pragma once

#include "engine/core/Ref.h"
#include "game/grid/BreakableKindDef.h"
#include "game/scenes/StageDef.h"
#include "game/scenes/StageScene.h"
#include "game/upgrades/UpgradeButtonBuilder.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {
class RectTransform;
class Scene;
class SceneObject;
} // namespace engine

namespace game {

class CarController;
class CollectableHandler;
class PoolingManager;
struct EconomyContent;
struct PopupsContent;
struct OffersContent;

/// Switches of a run that change what a stage scene carries.
struct StageOptions {
    /// Development build: the car's dev keys, the D key that knocks down the outermost breakable.
    bool dev = false;
    /// Seconds between automatic knock-downs (development); 0 for none.
    float autoDemolishInterval = 0;
    /// Sample rate of the synthesised sounds; 0 for the engine's default (tests pick a low one).
    int soundSampleRate = 0;
};

/// What the installers of one stage fill and read while the stage is built. The builder makes the grid
/// first (`objects`), then runs the installers in order; each reads what earlier ones left here and adds
/// its own, and one that needs an earlier one asserts it. Everything happens before any Awake of the
/// scene, so every manager wakes to a complete stage.
///
/// The game's order (GameStageInstallers) and what each installer adds:
///   InstallCore        game manager, level-progress saver, the pooling manager (`pooling`)
///   InstallPlayerSide  input, stats, buffs, the sound managers, the play area (whose first tap starts
///                      the level)
///   InstallGrid        the grid manager on the grid, with the stage's layer table
///   InstallEffects     the hit effects (pooled)
///   InstallRoadLoop    road, path and ending check (the road tiles pooled)
///   InstallCar         the car (`car`) and its dev keys
///   InstallCollection  debris pieces, the exchange station, the pile on the car (`pile`)
///   InstallStageView   light, camera rig, ground
///   InstallHud         the HUD canvas (`hudCanvas`) with its safe area (`hudSafeArea`) holding the
///                      counters and the bottom strip (`hudBottomPanel`), which sits above the banner's
///                      strip
///   InstallInterstitials the interstitial clock with its countdown panel in the HUD
///   InstallUpgrades    the four upgrade buttons in the bottom strip (`upgradeButtons`)
///   InstallRewarded    the buff offers' column in the HUD with their scheduler, a rewarded upgrade offer on
///                      each upgrade button and a bonus offer on the speed and capacity buttons, the
///                      development free-gold button
///   InstallCapacityBar the pile's capacity bar in the HUD, following the pile
///   InstallTutorial    the first-play tutorial over the HUD, teaching the station and the buttons; it
///                      removes itself at once once the stored settings say it is done
///   InstallPopups      the popup canvas (`popupCanvas`, drawn over the HUD), the popup manager, the reward
///                      popups (merge, new map, free vehicle, progress reward, piggy bank), the toast and the
///                      ad-pass sequence; the HUD's progress bar and piggy-bank button
///   InstallSettings    the rate-us and settings popups on the popup canvas, the settings button in the HUD's
///                      top bar
///   InstallEnding      the level-passed panel, and the HUD's fade
///   InstallDevTools    development builds only: the automatic knock-down
struct StageBuild {
    engine::Scene& scene;
    const StageDef& stage;
    const BreakableCatalog& breakables;
    /// The run's economy tables; null: the built-in ones.
    const EconomyContent* economy = nullptr;
    StageOptions options{};
    /// The run's popup values; null: the built-in ones.
    const PopupsContent* popups = nullptr;
    /// The run's rewarded offers; null: the built-in ones.
    const OffersContent* offers = nullptr;

    /// The grid, made before the installers run.
    StageSceneObjects objects{};

    // --- Filled by the installers ---

    engine::Ref<PoolingManager> pooling{};
    engine::Ref<CarController> car{};
    engine::Ref<CollectableHandler> pile{};
    engine::Ref<engine::RectTransform> hudCanvas{};
    engine::Ref<engine::RectTransform> hudBottomPanel{};
    engine::Ref<engine::RectTransform> hudSafeArea{};
    engine::Ref<engine::RectTransform> hudTopBar{};
    UpgradeButtons upgradeButtons{};
    engine::Ref<engine::RectTransform> popupCanvas{};
};

/// One step of a stage's build (see StageBuild).
using StageInstaller = std::function<void(StageBuild& build)>;

void InstallCore(StageBuild& build);
void InstallPlayerSide(StageBuild& build);
void InstallGrid(StageBuild& build);
void InstallEffects(StageBuild& build);
void InstallRoadLoop(StageBuild& build);
void InstallCar(StageBuild& build);
void InstallCollection(StageBuild& build);
void InstallStageView(StageBuild& build);
void InstallHud(StageBuild& build);
void InstallInterstitials(StageBuild& build);
void InstallUpgrades(StageBuild& build);
void InstallRewarded(StageBuild& build);
void InstallCapacityBar(StageBuild& build);
void InstallTutorial(StageBuild& build);
void InstallPopups(StageBuild& build);
void InstallSettings(StageBuild& build);
void InstallEnding(StageBuild& build);
void InstallDevTools(StageBuild& build);

/// The installers of a stage of the game, in their order.
std::vector<StageInstaller> GameStageInstallers();

/// Builds a stage into `scene`: the grid (BuildStageGrid), then `installers` in order over one StageBuild.
/// A refused stage builds nothing; its faults are in the result's `objects.faults`. The result's
/// references stay valid for as long as the scene's objects live.
StageBuild BuildStage(engine::Scene& scene, const StageDef& stage, const BreakableCatalog& breakables,
                      const std::vector<StageInstaller>& installers, const EconomyContent* economy = nullptr,
                      StageOptions options = {}, const PopupsContent* popups = nullptr,
                      const OffersContent* offers = nullptr);

} // namespace game
