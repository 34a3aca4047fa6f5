/*
 * Builds the end panel's object tree in code and gives the HUD the fade that hides it. The canvas
 * root receives the fade, the controller and the animation first; the backdrop, card, texts,
 * button and effects are then created beneath it, and only at the end are they handed to the
 * controller and the animation. From there the controller fills and shows the panel, and its
 * PanelShownEvent starts the animation. The HUD part is separate: it prepares the
 * GameCanvasManager through which the controller hides the HUD.
 */
#include "game/ending/EndingPanelBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/ending/EndingController.h"
#include "game/ending/GameCanvasManager.h"
#include "game/ending/LevelPassedAnimation.h"
#include "game/ending/UiParticleEffect.h"
#include "game/presentation/ButtonSoundPlayer.h"
#include "game/services/Logger.h"
#include "game/toolkit/CanvasVisibilityController.h"

#include <string>
#include <vector>

namespace game {

using namespace engine;

namespace {

// --- Building blocks ---

/// An element filling its parent.
RectTransform& Fill(Scene& scene, std::string_view name, Transform& parent) {
    return CreateElement(scene, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

const Color WHITE = Color::White();
const Color PANEL{0.12f, 0.15f, 0.29f, 0.97f};
const Color ROW{0.07f, 0.09f, 0.19f, 1};
const Color LABEL{0.68f, 0.76f, 0.95f, 1};
const Color RIBBON{1.0f, 0.6f, 0.17f, 1};
const Color NOTICE{1.0f, 0.86f, 0.3f, 1};
const Color GO{0.3f, 0.76f, 0.36f, 1};

// One palette for both confetti effects; each call builds a new vector, so changing one effect's
// colours leaves the other's alone.
std::vector<Color> ConfettiColors() {
    return {{0.95f, 0.26f, 0.3f, 1}, {1.0f, 0.8f, 0.2f, 1},   {0.3f, 0.8f, 0.4f, 1},
            {0.3f, 0.6f, 1.0f, 1},   {0.95f, 0.45f, 0.8f, 1}, {1.0f, 0.55f, 0.15f, 1}};
}

/// A label on the left and its value on the right of a darker strip.
Text& AddRow(Scene& scene, Transform& parent, std::string_view name, float y, std::string label,
             std::string_view valueName) {
    RectTransform& row = CreateElement(scene, name, parent, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, 76});
    AddImage(row, ROW, {}, false);
    // Label and value both span the row less 48, shifted 24 towards opposite sides. In a row 400
    // wide the label runs from 48 to 400 and the value from 0 to 352, so each text keeps a margin
    // of 48 at the edge it is aligned to.
    RectTransform& caption =
        CreateElement(scene, "Label", row.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {24, 0}, {-48, 0});
    AddText(caption, std::move(label), 28, TextAnchor::MiddleLeft, LABEL);
    RectTransform& value =
        CreateElement(scene, valueName, row.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-24, 0}, {-48, 0});
    // Left empty here; EndingController writes the time and the count when the level ends.
    return AddText(value, "", 36, TextAnchor::MiddleRight, WHITE);
}

/// Two bursts from the bottom corners of the screen, arcing inwards over the panel.
UiParticleEffect& AddSideConfetti(Scene& scene, Transform& canvas) {
    // The origin sits 20 below the middle of the bottom edge, so the pieces start out of view. At
    // the reference width of 540, the half extent of 250 reaches to within 20 of either side.
    RectTransform& rect =
        CreateElement(scene, "Confetti", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, -20}, {0, 0});
    auto* effect = rect.sceneObject().AddComponent<UiParticleEffect>();
    effect->settings.count = 70;
    effect->settings.spawnHalfExtents = {250, 0};
    effect->settings.speed = {800, 1150};
    effect->settings.spreadDegrees = 18;
    effect->settings.lifetime = {2.0f, 2.8f};
    effect->settings.gravity = 800;
    effect->settings.colors = ConfettiColors();
    return *effect;
}

/// Slow twinkles drifting round the title for as long as the panel shows.
UiParticleEffect& AddSparkle(Scene& scene, Transform& parent) {
    // Shares the title's anchor and offset, so the twinkles centre on the ribbon; if the title
    // moves in the layout, this offset and that of the title confetti must move with it.
    RectTransform& rect =
        CreateElement(scene, "Sparkle", parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -70}, {0, 0});
    auto* effect = rect.sceneObject().AddComponent<UiParticleEffect>();
    effect->settings.count = 14;
    effect->settings.loop = true;
    effect->settings.spawnHalfExtents = {210, 60};
    effect->settings.speed = {10, 40};
    effect->settings.spreadDegrees = 180;
    effect->settings.lifetime = {0.6f, 1.2f};
    // Negative where the side confetti's gravity is positive, so the twinkles drift upwards
    // instead of falling.
    effect->settings.gravity = -20;
    effect->settings.drag = 0;
    effect->settings.width = {6, 10};
    effect->settings.height = {6, 10};
    effect->settings.flutter = {0, 0};
    effect->settings.fadeStart = 0.3f;
    effect->settings.colors = {WHITE, {1.0f, 0.95f, 0.6f, 1}};
    return *effect;
}

/// A short burst out of the title as it lands.
UiParticleEffect& AddTitleConfetti(Scene& scene, Transform& parent) {
    RectTransform& rect =
        CreateElement(scene, "TitleConfetti", parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -70}, {0, 0});
    auto* effect = rect.sceneObject().AddComponent<UiParticleEffect>();
    // Unlike the sparkle this does not ask to loop.
    effect->settings.count = 36;
    effect->settings.spawnHalfExtents = {150, 20};
    effect->settings.speed = {250, 520};
    effect->settings.spreadDegrees = 70;
    effect->settings.lifetime = {1.0f, 1.6f};
    effect->settings.colors = ConfettiColors();
    return *effect;
}

} // namespace

// --- The HUD's fade ---

void BindHudFade(SceneObject& hud) {
    if (GameCanvasManager::instance) {
        // Another would destroy itself as a duplicate, taking the HUD object with it.
        NamedLogger("EndingPanelBuilder")
            .LogWarning("a GameCanvasManager already exists on " +
                        GameCanvasManager::instance->sceneObject().name() + "; " + hud.name() + " gets none");
        return;
    }
    // The group goes on the HUD object itself so that the fade covers all of it, not one sub-panel.
    CanvasGroup* group = hud.GetComponent<CanvasGroup>();
    if (group == nullptr) {
        group = hud.AddComponent<CanvasGroup>();
    }
    CanvasVisibilityController* fade = hud.GetComponent<CanvasVisibilityController>();
    // A controller already on the HUD keeps the group it was set up with; only a newly added one
    // is pointed at the group found or created above.
    if (fade == nullptr) {
        fade = hud.AddComponent<CanvasVisibilityController>();
        fade->canvas = group;
    }
    // Added last, when the fade it needs is ready to be handed over. EndingController::ShowPanel
    // reaches the HUD through this manager's instance.
    hud.AddComponent<GameCanvasManager>()->canvasVisibility = fade;
}

// --- The end panel ---

EndingController* BuildEndingPanel(Scene& scene) {
    SceneObject* root = scene.Create(std::string(EndingNames::CANVAS));
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = ENDING_SORTING_ORDER;
    // Sizes and offsets below are in units of this 540 by 960 layout: the card, 470 by 660 and
    // raised by 10, leaves 35 at either side, 140 above and 160 below.
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    RectTransform::Of(*root);
    Transform& top = root->transform();
    // The group comes before its fade, which finds it on Awake.
    root->AddComponent<CanvasGroup>();
    root->AddComponent<CanvasVisibilityController>()->startHidden = true;
    // EndingController looks for the fade on its own object the first time it is enabled and never
    // again, so the fade has to be added before it.
    auto* controller = root->AddComponent<EndingController>();
    auto* animation = root->AddComponent<LevelPassedAnimation>();

    // A dim backdrop: once shown, the panel takes every touch, so the car cannot be driven behind it.
    AddImage(Fill(scene, "Backdrop", top), Color{0.03f, 0.04f, 0.1f, 0.72f});

    RectTransform& panel =
        CreateElement(scene, "EndPanel", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {470, 660});
    AddImage(panel, PANEL);
    Transform& card = panel.transform();

    // Measured down from the top of the 660 high card, the title takes 18 to 122, the rows 160 to
    // 340, the notice 398 to 462 and the button 510 to 610. Title and rows hang from the top edge
    // while notice and button stand on the bottom edge, so a change of card height alters the gap
    // between rows and notice.
    RectTransform& title = CreateElement(scene, "LevelPassedHolder", card, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f},
                                         {0, -70}, {430, 104});
    AddImage(Fill(scene, "Ribbon", title.transform()), RIBBON, {}, false);
    AddText(Fill(scene, "Title", title.transform()), "Level Passed!", 50, TextAnchor::MiddleCenter, WHITE);
    UiParticleEffect& sparkle = AddSparkle(scene, card);

    RectTransform& texts =
        CreateElement(scene, "TextHolder", card, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -160}, {400, 180});
    // Rows are 76 high and start 96 apart, which leaves a gap of 20; the second ends at 172,
    // inside the holder's 180.
    Text& timer = AddRow(scene, texts.transform(), "TimeRow", 0, "Time", EndingNames::TIMER_TEXT);
    Text& destroyed =
        AddRow(scene, texts.transform(), "DestroyedRow", -96, "Destroyed", EndingNames::DESTROYED_TEXT);

    RectTransform& notice = CreateElement(scene, "MapUnlockHolder", card, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f},
                                          {0, 230}, {400, 64});
    RectTransform& noticeText = Fill(scene, "MapUnlockText", notice.transform());
    AddText(noticeText, "New city unlocked!", 32, TextAnchor::MiddleCenter, NOTICE);

    RectTransform& buttonRect = CreateElement(scene, EndingNames::NEXT_LEVEL_BUTTON, card, {0.5f, 0},
                                              {0.5f, 0}, {0.5f, 0.5f}, {0, 100}, {320, 100});
    AddImage(buttonRect, GO);
    auto* button = buttonRect.sceneObject().AddComponent<Button>();
    buttonRect.sceneObject().AddComponent<ButtonSoundPlayer>(ButtonSoundPlayer::ButtonSoundType::Open);
    AddText(Fill(scene, "Label", buttonRect.transform()), "Next city", 38, TextAnchor::MiddleCenter, WHITE);

    UiParticleEffect& titleConfetti = AddTitleConfetti(scene, card);
    UiParticleEffect& sideConfetti = AddSideConfetti(scene, top);

    // The controller stops these two effects on its first enable and plays them when the panel
    // shows. The title burst is left out because it belongs to the animation, which times it to
    // the title.
    controller->nextLevelButton = button;
    controller->timerText = &timer;
    controller->resourcesText = &destroyed;
    controller->confeti = &sideConfetti;
    controller->sparcle = &sparkle;

    // The animation receives whole holders, so the ribbon moves with its title and the two rows
    // count as one block.
    animation->levelPassedHolder = &title.sceneObject();
    animation->textHolder = &texts.sceneObject();
    animation->mapUnlockHolder = &notice.sceneObject();
    animation->button = button;
    animation->textRect = &noticeText;
    animation->confetti = &titleConfetti;
    // The reveal runs when the panel is shown; nothing else starts it.
    controller->PanelShownEvent.Subscribe(animation, [animation] { animation->Animation(); });
    return controller;
}

} // namespace game
