#include "game/scenes/StageBuild.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsBuilder.h"
#include "game/bars/CapacityBarBuilder.h"
#include "game/camera/CameraController.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectionBuilder.h"
#include "game/demolition/DevDemolisher.h"
#include "game/demolition/EffectManager.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/ending/EndingPanelBuilder.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStarter.h"
#include "game/grid/GridManager.h"
#include "game/hud/HudBuilder.h"
#include "game/hud/HudSprites.h"
#include "game/hud/ScreenLayout.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupsContent.h"
#include "game/popups/RewardPopupsBuilder.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/GlobalAudioManager.h"
#include "game/presentation/InputManager.h"
#include "game/presentation/SoundLibrary.h"
#include "game/presentation/TouchSurface.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/rewarded/OffersContent.h"
#include "game/rewarded/RewardedBuilder.h"
#include "game/rewarded/RewardedUpgradeButton.h"
#include "game/roads/RoadLoopBuilder.h"
#include "game/settings/SettingsBuilder.h"
#include "game/toolkit/AmbianceManager.h"
#include "game/toolkit/PoolingManager.h"
#include "game/tutorial/TutorialBuilder.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/EconomyContent.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "game/upgrades/UpgradeButtonBuilder.h"
#include "sdk/ads/TestAdViews.h"

#include <algorithm>
#include <memory>

namespace game {

using namespace engine;

namespace {

/// A full-screen, see-through interface surface under every other element: the play area. A press that
/// no button takes lands here, which is how a tap starts the level.
void AddPlayArea(Scene& scene) {
    SceneObject* canvasObject = scene.Create("PlayAreaCanvas");
    canvasObject->AddComponent<Canvas>()->sortingOrder = -100;
    RectTransform::Of(*canvasObject);
    SceneObject* surface = scene.Create("PlayArea", &canvasObject->transform());
    RectTransform& rect = RectTransform::Of(*surface);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    surface->AddComponent<Image>()->SetColor(Color{1, 1, 1, 0});
    surface->AddComponent<GameStarter>();
    surface->AddComponent<TouchSurface>();
}

} // namespace

// --- The installers, in the game's order ---

void InstallCore(StageBuild& build) {
    Scene& scene = build.scene;
    scene.Create("GameManager")->AddComponent<GameManager>();
    // The saver wakes before every manager that restores from it.
    scene.Create("LevelProgressSaver")->AddComponent<LevelProgressSaver>();
    // Pools are built when the manager wakes, so every installer after this one can still add recipes.
    build.pooling = scene.Create("PoolingManager")->AddComponent<PoolingManager>();
}

void InstallPlayerSide(StageBuild& build) {
    Scene& scene = build.scene;
    // Input before the car: updates run in creation order, so the car sees a touch in the frame after it.
    scene.Create("InputManager")->AddComponent<InputManager>();
    scene.Create("StatManager")->AddComponent<StatManager>();
    scene.Create("BuffManager")->AddComponent<BuffManager>();
    const int rate =
        build.options.soundSampleRate > 0 ? build.options.soundSampleRate : engine::AudioSynth::DEFAULT_RATE;
    scene.Create("AudioManager")->AddComponent<AudioManager>(SoundLibrary::MakeAudioData(rate));
    // Its tap is for interface code that wants a sound without an effect of its own.
    SceneObject* tapPlayer = scene.Create("GlobalAudioManager");
    tapPlayer->AddComponent<AudioSource>();
    tapPlayer->AddComponent<GlobalAudioManager>(SoundLibrary::MakeClipConfigs(rate));
    AddPlayArea(scene);
    // The stage's own event system, for a stage opened on its own; beside the entry scene's it goes.
    SceneObject* events = scene.Create("EventSystem");
    events->AddComponent<EventSystem>();
    events->AddComponent<EventSystemDeduplicator>();
}

void InstallGrid(StageBuild& build) {
    SceneObject* grid = build.objects.grid.Get();
    ENGINE_ASSERT(grid != nullptr, "the grid manager is installed into a stage whose grid was not built");
    grid->AddComponent<GridManager>(build.objects.centerGridCellParent.Get(), build.stage.levelGridData);
}

void InstallEffects(StageBuild& build) {
    ENGINE_ASSERT(build.pooling, "InstallEffects needs the pooling manager of InstallCore");
    BuildEffectManager(build.scene, *build.pooling);
}

void InstallRoadLoop(StageBuild& build) {
    ENGINE_ASSERT(build.pooling, "InstallRoadLoop needs the pooling manager of InstallCore");
    // The first loop runs round the inside of the centre square; later ones grow as the pool does.
    BuildRoadLoop(build.scene, *build.pooling, 4 * build.stage.centreSide);
}

void InstallCar(StageBuild& build) {
    build.car = BuildCar(*build.scene.Create("Car"), build.options.dev);
}

void InstallCollection(StageBuild& build) {
    ENGINE_ASSERT(build.pooling, "InstallCollection needs the pooling manager of InstallCore");
    ENGINE_ASSERT(build.car, "InstallCollection needs the car of InstallCar: the pile rides on it");
    build.pile = BuildCollection(build.scene, *build.pooling, build.car.Get());
}

void InstallStageView(StageBuild& build) {
    // The camera rig looks at the city from the south-west at a fixed direction, follows the car and
    // zooms out as parts are added; the stage's ambiance sets the light.
    Scene& scene = build.scene;
    scene.Create("Ambiance")->AddComponent<AmbianceManager>();
    SceneObject* cameraObject = scene.Create("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(CameraController::INITIAL_CAMERA_ZOOM);
    camera->SetBackgroundColor(Color{0.55f, 0.75f, 0.95f, 1});
    const float side = static_cast<float>(build.stage.gridSide) * STAGE_CELL_SIZE;
    camera->SetFarClipPlane(std::max(200.0f, side * 6));
    cameraObject->transform().SetPosition({-0.55f * side, 1.8f * side, -1.45f * side});
    cameraObject->transform().LookAt({0, 0, 0.05f * side});
    auto* follow = cameraObject->AddComponent<CameraController>();
    follow->zoomPerCarPart = 3;
    follow->zoomAmount = 1.5f;
    follow->zoomSpeed = 2;
    follow->followSpeed = 2;
    follow->cameraDistance = 40;
    follow->yOffset = 0;
    auto* cameras = scene.Create("CameraManager")->AddComponent<CameraManager>();
    cameras->mainCam = camera;
    cameras->gameCam = camera;

    // The land the city stands on, so that a cleared cell shows ground rather than sky. Its top lies a
    // little under the cells' own plates.
    SceneObject* ground = scene.Create("Ground");
    ground->transform().SetPosition({0, -0.16f, 0});
    ground->AddComponent<MeshFilter>(
        MeshBuilder::Box({side + 1.5f, 0.3f, side + 1.5f}, Color{0.48f, 0.72f, 0.38f, 1}));
    ground->AddComponent<MeshRenderer>(std::make_shared<Material>(Shader::TOON_OPAQUE));
}

void InstallHud(StageBuild& build) {
    // The banner lies along the bottom edge of the screen; the buttons stay clear of it.
    const HudObjects hud = BuildHud(build.scene, sdk::ads::BANNER_HEIGHT);
    build.hudCanvas = hud.canvas;
    build.hudSafeArea = hud.safeArea;
    build.hudTopBar = hud.topBar;
    build.hudBottomPanel = hud.bottomPanel;
}

void InstallInterstitials(StageBuild& build) {
    ENGINE_ASSERT(build.hudCanvas,
                  "InstallInterstitials needs the HUD of InstallHud: the countdown sits in it");
    // In the safe area, so a notch does not cover the countdown.
    RectTransform* parent = build.hudSafeArea ? build.hudSafeArea.Get() : build.hudCanvas.Get();
    BuildInterstitialManager(build.scene, parent->transform(), HUD_PANEL_SPRITE);
}

void InstallUpgrades(StageBuild& build) {
    // The buttons price against the HUD's gold; without a HUD they would stay passive for ever.
    ENGINE_ASSERT(build.hudBottomPanel, "InstallUpgrades needs the HUD of InstallHud: the buttons sit in it");
    static const EconomyContent builtIn = BuiltInEconomyContent();
    build.upgradeButtons = BuildUpgradeButtons(build.scene, build.hudBottomPanel.Get(),
                                               build.economy != nullptr ? *build.economy : builtIn);
}

namespace {

/// A rewarded upgrade offer on the button, with a bonus offer too when `withBonus`.
template <class T>
void AddUpgradeOffers(Scene& scene, T* button, const std::string& placement, bool withBonus,
                      const OffersContent& offers) {
    if (button == nullptr) {
        return;
    }
    RectTransform& rect = RectTransform::Of(button->sceneObject());
    RewardedUpgradeButton* rewarded = BuildRewardedUpgrade(scene, rect, placement);
    if (withBonus) {
        BonusUpgradeButton* bonus = BuildBonusUpgrade(scene, rect, offers);
        button->bonusUpgradeButton = bonus;
        rewarded->bonusButton = bonus;
    }
}

} // namespace

void InstallRewarded(StageBuild& build) {
    ENGINE_ASSERT(build.hudCanvas,
                  "InstallRewarded needs the HUD of InstallHud: the offers' column sits in it");
    static const OffersContent builtIn = BuiltInOffersContent();
    const OffersContent& offers = build.offers != nullptr ? *build.offers : builtIn;
    // Inside the safe area, as the top bar: a notch must not cover the column.
    RectTransform& area = build.hudSafeArea ? *build.hudSafeArea : *build.hudCanvas;
    BuildBuffOffers(build.scene, area, offers);
    // The upgrade buttons find their rewarded offers among their children when they wake.
    const UpgradeButtons& upgrades = build.upgradeButtons;
    AddUpgradeOffers(build.scene, upgrades.add.Get(), "add", false, offers);
    AddUpgradeOffers(build.scene, upgrades.merge.Get(), "merge", false, offers);
    AddUpgradeOffers(build.scene, upgrades.speed.Get(), "speed", true, offers);
    AddUpgradeOffers(build.scene, upgrades.capacity.Get(), "capacity", true, offers);
    BuildFreeGoldButton(build.scene, build.options.dev);
}

void InstallCapacityBar(StageBuild& build) {
    ENGINE_ASSERT(build.hudCanvas, "InstallCapacityBar needs the HUD of InstallHud: the bar sits in it");
    // Under the top bar, inside the safe area as it is.
    RectTransform& area = build.hudSafeArea ? *build.hudSafeArea : *build.hudCanvas;
    BuildCapacityBar(build.scene, area, build.pile.Get());
}

void InstallTutorial(StageBuild& build) {
    ENGINE_ASSERT(build.upgradeButtons.add,
                  "InstallTutorial needs the buttons of InstallUpgrades: it locks and points at them");
    ENGINE_ASSERT(build.pile,
                  "InstallTutorial needs the station of InstallCollection: its markers ride on it");
    BuildTutorial(build.scene, build.upgradeButtons, sdk::ads::BANNER_HEIGHT + HUD_BOTTOM_PANEL_HEIGHT);
}

void InstallPopups(StageBuild& build) {
    Scene& scene = build.scene;
    static const PopupsContent builtIn = BuiltInPopupsContent();
    const PopupsContent& values = build.popups != nullptr ? *build.popups : builtIn;
    RectTransform& canvas = BuildPopupCanvas(scene);
    build.popupCanvas = &canvas;
    BuildPopupManager(scene);
    // The reward popups first: a toast or the ad pass of a claim opens over them.
    BuildMergePopUp(scene, canvas.transform());
    BuildFreeVehiclePopup(scene, canvas.transform(), values);
    BuildProgressRewardPopup(scene, canvas.transform(), values);
    BuildPiggyBankPopUp(scene, canvas.transform(), values);
    BuildNewMapUnlockPopUp(scene, canvas.transform(), values);
    BuildToastPopup(scene, canvas.transform());
    BuildAdPassPopup(scene, canvas.transform());
    // The HUD's bar and button lead to the progress reward and the piggy bank; a stage built without a
    // HUD has neither.
    // In the safe area, under the top bar, so a notch does not cover them.
    RectTransform* hud = build.hudSafeArea ? build.hudSafeArea.Get() : build.hudCanvas.Get();
    if (hud != nullptr) {
        BuildProgressBar(scene, hud->transform(), values);
        BuildPiggyBankOpener(scene, hud->transform());
    }
}

void InstallSettings(StageBuild& build) {
    ENGINE_ASSERT(build.popupCanvas, "InstallSettings needs the popup canvas of InstallPopups");
    ENGINE_ASSERT(build.hudTopBar,
                  "InstallSettings needs the HUD of InstallHud: the settings button sits in it");
    BuildRateUsPopup(build.scene, build.popupCanvas->transform());
    BuildSettingsPopup(build.scene, build.popupCanvas->transform());
    BuildSettingsOpener(build.scene, build.hudTopBar->transform());
}

void InstallEnding(StageBuild& build) {
    BuildEndingPanel(build.scene);
    if (RectTransform* hud = build.hudCanvas.Get()) {
        BindHudFade(hud->sceneObject());
    }
}

void InstallDevTools(StageBuild& build) {
    if (build.options.dev || build.options.autoDemolishInterval > 0) {
        build.scene.Create("DevDemolisher")->AddComponent<DevDemolisher>(build.options.autoDemolishInterval);
    }
}

std::vector<StageInstaller> GameStageInstallers() {
    return {&InstallCore,        &InstallPlayerSide,    &InstallGrid,       &InstallEffects,
            &InstallRoadLoop,    &InstallCar,           &InstallCollection, &InstallStageView,
            &InstallHud,         &InstallInterstitials, &InstallUpgrades,   &InstallRewarded,
            &InstallCapacityBar, &InstallTutorial,      &InstallPopups,     &InstallSettings,
            &InstallEnding,      &InstallDevTools};
}

StageBuild BuildStage(Scene& scene, const StageDef& stage, const BreakableCatalog& breakables,
                      const std::vector<StageInstaller>& installers, const EconomyContent* economy,
                      StageOptions options, const PopupsContent* popups, const OffersContent* offers) {
    StageBuild build{.scene = scene,
                     .stage = stage,
                     .breakables = breakables,
                     .economy = economy,
                     .options = options,
                     .popups = popups,
                     .offers = offers};
    // Every Awake waits until the grid and every manager exist, as when a scene file loads.
    const Engine::AwakeBatch batch(scene.engine());
    build.objects = BuildStageGrid(scene, stage, breakables);
    if (!build.objects.ok()) {
        return build;
    }
    for (const StageInstaller& install : installers) {
        install(build);
    }
    return build;
}

} // namespace game
