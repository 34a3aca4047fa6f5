/*
 * Builds the row of upgrade buttons in code and later feeds the live ones new prices.
 * BuildUpgradeButtons registers the sprites, picks the given strip or makes its own, then runs
 * each button through two steps: BuildButtonObject creates the visible parts and AddManager
 * attaches the manager and hands it those parts with its price record. A ButtonSpec carries what
 * differs between the kinds, and a BuiltButton carries the created parts from the first step to
 * the second. ApplyEconomyContent does not need the build's result: it finds the managers through
 * their static instances.
 */
#include "game/upgrades/UpgradeButtonBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/presentation/ButtonSoundPlayer.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"

#include <cmath>
#include <memory>
#include <string>

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

namespace {

// Divides the strip into equal shares, so it has to match the number of buttons built below, whose
// indices run from 0 to 3.
constexpr int BUTTON_COUNT = 4;
/// Height of the strip the buttons build when the HUD has none (the HUD's own strip is as high).
constexpr float FALLBACK_STRIP_HEIGHT = 190;
/// Gap between the buttons and round the strip's edge, reference pixels.
constexpr float BUTTON_GAP = 12;
// Taken off the height as a whole, not per edge: with the centred pivot, 14 go at the top and 14
// at the bottom.
constexpr float BUTTON_TOP_BOTTOM_INSET = 28;

// --- Sprites ---

/// A rounded key: `face` above, a darker lip along the bottom, so it reads as pressable.
std::shared_ptr<engine::Texture2D> KeySprite(const char* name, Color face) {
    // Derived from the face colour, so a new face brings its matching lip along.
    const Color lip = Color::Lerp(face, Color::Black(), 0.35f);
    return engine::PaintSprite(name, 96, 96, [face, lip](float u, float v, float pixel) {
        // The whitening starts at the middle and grows upwards: at v = 0.5 it is 9%, at the top
        // 18%. Below the middle Clamp01 gives 0 and the face keeps its plain colour.
        Color c = v < -0.72f ? lip : Color::Lerp(face, Color::White(), engine::Mathf::Clamp01(v) * 0.18f);
        c.a = engine::SoftEdge(engine::RoundedBoxDistance(u, v, 0.96f, 0.96f, 0.3f), pixel);
        return c;
    });
}

std::shared_ptr<engine::Texture2D> CoinSprite() {
    return engine::PaintSprite(UpgradeSprites::COIN, 48, 48, [](float u, float v, float pixel) {
        const float r = std::sqrt(u * u + v * v);
        Color c = Color::Lerp(Color{1.0f, 0.84f, 0.3f, 1}, Color{0.85f, 0.55f, 0.12f, 1},
                              engine::Mathf::SmoothStep(0.68f, 0.78f, r));
        // r - 0.94 is the signed distance to a circle of radius 0.94: negative inside the coin,
        // zero on its edge, positive in the corners.
        c.a = engine::SoftEdge(r - 0.94f, pixel);
        return c;
    });
}

void RegisterSprites() {
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    // A sprite already in the catalogue is kept, so supplied art wins over the painted one and
    // building the buttons again paints nothing new.
    if (!catalog.Find(UpgradeSprites::ACTIVE)) {
        catalog.Set(UpgradeSprites::ACTIVE, KeySprite(UpgradeSprites::ACTIVE, Color{0.24f, 0.72f, 0.3f, 1}));
    }
    if (!catalog.Find(UpgradeSprites::PASSIVE)) {
        catalog.Set(UpgradeSprites::PASSIVE,
                    KeySprite(UpgradeSprites::PASSIVE, Color{0.45f, 0.47f, 0.52f, 1}));
    }
    if (!catalog.Find(UpgradeSprites::COIN)) {
        catalog.Set(UpgradeSprites::COIN, CoinSprite());
    }
}

// --- Elements ---

RectTransform& FallbackStrip(engine::Scene& scene) {
    // A canvas of its own is needed because there is no HUD element to hang the strip on. The
    // strip spans the full width and stands on the bottom edge, through its bottom pivot.
    SceneObject* canvasObject = scene.Create(UpgradeButtonNames::FALLBACK_CANVAS);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = 10;
    RectTransform::Of(*canvasObject);
    return engine::CreateElement(scene, UpgradeButtonNames::FALLBACK_STRIP, canvasObject->transform(), {0, 0},
                                 {1, 0}, {0.5f, 0}, {0, 0}, {0, FALLBACK_STRIP_HEIGHT});
}

/// What a button kind shows beyond the shared parts.
struct ButtonSpec {
    // Also the tail of the button's level-progress key, so renaming an object makes its button
    // look for its progress under another key.
    const char* objectName;
    const char* title;
    std::string_view recordName;
    /// "MAX" or "N/A" over the price, or none, and the name of its object.
    const char* blockedLabel;
    // Read only when blockedLabel is set, so the two are given together or are both null.
    const char* blockedName;
};

// Plain pointers to parts the scene has just created, used only to pass them on to the manager.
// blockedHolder stays null for a spec without a blocked label.
struct BuiltButton {
    SceneObject* object = nullptr;
    engine::Text* cost = nullptr;
    engine::Text* level = nullptr;
    SceneObject* costHolder = nullptr;
    SceneObject* blockedHolder = nullptr;
};

/// The object, its image and button, and the labels; the manager goes on after.
BuiltButton BuildButtonObject(engine::Scene& scene, RectTransform& parent, int index,
                              const ButtonSpec& spec) {
    // The share of the strip's width, as anchors: index 1 of 4 gives 0.25 to 0.5. The cast comes
    // before the division because an integer division would give 0 here.
    const float from = static_cast<float>(index) / BUTTON_COUNT;
    const float to = static_cast<float>(index + 1) / BUTTON_COUNT;
    RectTransform& root =
        engine::CreateElement(scene, spec.objectName, parent.transform(), {from, 0}, {to, 1}, {0.5f, 0.5f},
                              {0, 0}, {-BUTTON_GAP, -BUTTON_TOP_BOTTOM_INSET});
    BuiltButton built;
    built.object = &root.sceneObject();
    // The passive look is only the starting one; the manager receives both sprite names in
    // AddManager.
    engine::AddImage(root, Color::White(), UpgradeSprites::PASSIVE);
    built.object->AddComponent<engine::Button>();
    // The click under the upgrade's own chime or refusal.
    built.object->AddComponent<ButtonSoundPlayer>(ButtonSoundPlayer::ButtonSoundType::Open);

    engine::AddText(engine::CreateElement(scene, "Title", root.transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                          {0, -10}, {-8, 34}),
                    spec.title, 26, engine::TextAnchor::MiddleCenter);

    RectTransform& costHolder = engine::CreateElement(scene, "CostIconHolder", root.transform(), {0.5f, 0.5f},
                                                      {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -4}, {104, 40});
    built.costHolder = &costHolder.sceneObject();
    engine::AddImage(engine::CreateElement(scene, "Coin", costHolder.transform(), {0, 0.5f}, {0, 0.5f},
                                           {0, 0.5f}, {0, 0}, {34, 34}),
                     Color::White(), UpgradeSprites::COIN);
    // Stretched over the holder but moved 40 right and made 40 narrower: of the holder's 104 the
    // price gets 64, starting 6 past the 34 wide coin.
    built.cost = &engine::AddText(engine::CreateElement(scene, "CostText", costHolder.transform(), {0, 0},
                                                        {1, 1}, {0, 0.5f}, {40, 0}, {-40, 0}),
                                  "0", 28, engine::TextAnchor::MiddleLeft);

    if (spec.blockedLabel != nullptr) {
        // Has the same anchors, offset and size as the cost holder, so the two cover each other
        // and only one should be active at a time.
        RectTransform& blocked =
            engine::CreateElement(scene, spec.blockedName, root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {0, -4}, {104, 40});
        engine::AddText(blocked, spec.blockedLabel, 28, engine::TextAnchor::MiddleCenter)
            .SetColor(Color{1.0f, 0.86f, 0.35f, 1});
        built.blockedHolder = &blocked.sceneObject();
        // Starts hidden, so that a new button shows its price until its manager decides otherwise.
        built.blockedHolder->SetActive(false);
    }

    built.level = &engine::AddText(engine::CreateElement(scene, "LevelText", root.transform(), {0, 0}, {1, 0},
                                                         {0.5f, 0}, {0, 14}, {-8, 28}),
                                   "Lvl 1", 22, engine::TextAnchor::MiddleCenter);
    return built;
}

template <class T>
T* AddManager(const BuiltButton& built, const ButtonSpec& spec, const EconomyContent& content) {
    // The fields are filled only after AddComponent returns, so a manager cannot count on its
    // record, labels or sprites while it is being added.
    auto* button = built.object->AddComponent<T>();
    const UpgradeEconomyDataSO* record = content.Find(spec.recordName);
    // Content without this record falls back to the built-in one. That result is dereferenced
    // directly, so every record name used in a ButtonSpec must exist in the built-in content.
    button->economyDataSO = record != nullptr ? *record : *BuiltInEconomyContent().Find(spec.recordName);
    button->costText = built.cost;
    button->levelText = built.level;
    button->activeButtonSprite = UpgradeSprites::ACTIVE;
    button->passiveButtonSprite = UpgradeSprites::PASSIVE;
    button->buttonValueSO = content.buttonAnimation;
    return button;
}

// A button that is not alive is skipped, so the content can be applied while only some of the
// buttons exist.
template <class T> void ApplyTo(T* button, const EconomyContent& content) {
    if (button == nullptr) {
        return;
    }
    // The record is looked up by the designer name, also after a remote record (named "..._remote") took
    // its place: a reload is the designer's newer word.
    std::string name = button->economyDataSO.name;
    constexpr std::string_view REMOTE_SUFFIX = "_remote";
    // "AddEconomy_remote" becomes "AddEconomy", its last 7 characters cut. A name made of the
    // suffix alone is left as it is, since cutting it would leave an empty name to look up.
    if (name.size() > REMOTE_SUFFIX.size() && name.ends_with(REMOTE_SUFFIX)) {
        name.resize(name.size() - REMOTE_SUFFIX.size());
    }
    // The press feedback is replaced even if the content has no record of this name; in that case
    // the button keeps its current prices.
    button->buttonValueSO = content.buttonAnimation;
    if (const UpgradeEconomyDataSO* record = content.Find(name)) {
        button->SetEconomyData(*record);
    }
}

} // namespace

UpgradeButtons BuildUpgradeButtons(engine::Scene& scene, RectTransform* parent,
                                   const EconomyContent& content) {
    // Comes first because BuildButtonObject already refers to the passive and coin sprites by
    // name.
    RegisterSprites();
    RectTransform& strip = parent != nullptr ? *parent : FallbackStrip(scene);

    // The specs stay in scope for both steps, so a button's object and its manager are made from
    // the same one. The index passed to BuildButtonObject, not the order here, sets the place from
    // left to right.
    const ButtonSpec add{UpgradeButtonNames::ADD, "Add", EconomyRecordNames::ADD, "MAX", "MaxHolder"};
    const ButtonSpec merge{UpgradeButtonNames::MERGE, "Merge", EconomyRecordNames::MERGE, "N/A", "NaHolder"};
    const ButtonSpec speed{UpgradeButtonNames::SPEED, "Speed", EconomyRecordNames::SPEED, nullptr, nullptr};
    const ButtonSpec capacity{UpgradeButtonNames::CAPACITY, "Capacity", EconomyRecordNames::CAPACITY, nullptr,
                              nullptr};

    UpgradeButtons buttons;
    const BuiltButton addObject = BuildButtonObject(scene, strip, 0, add);
    AddButtonManager* addButton = AddManager<AddButtonManager>(addObject, add, content);
    // Add and merge take both holders because they switch between price and marker. Speed and
    // capacity have no marker, so their managers are given no holders.
    addButton->maxHolder = addObject.blockedHolder;
    addButton->costIconHolder = addObject.costHolder;
    buttons.add = addButton;

    const BuiltButton mergeObject = BuildButtonObject(scene, strip, 1, merge);
    MergeButtonManager* mergeButton = AddManager<MergeButtonManager>(mergeObject, merge, content);
    mergeButton->naHolder = mergeObject.blockedHolder;
    mergeButton->costIconHolder = mergeObject.costHolder;
    buttons.merge = mergeButton;

    buttons.speed = AddManager<SpeedButtonManager>(BuildButtonObject(scene, strip, 2, speed), speed, content);
    buttons.capacity =
        AddManager<CapacityButtonManager>(BuildButtonObject(scene, strip, 3, capacity), capacity, content);
    return buttons;
}

// Goes through the instances, so it also reaches buttons whose UpgradeButtons result was not kept.
void ApplyEconomyContent(const EconomyContent& content) {
    ApplyTo(AddButtonManager::instance.Get(), content);
    ApplyTo(MergeButtonManager::instance.Get(), content);
    ApplyTo(SpeedButtonManager::instance.Get(), content);
    ApplyTo(CapacityButtonManager::instance.Get(), content);
}

EconomyContent ReloadEconomyContent(const std::string& path) {
    EconomyContent content = LoadEconomyContent(path);
    // Faults do not stop the reload: whatever the load returned is still applied, and the caller
    // gets it back with its faults for a closer look.
    for (const engine::JsonFault& fault : content.faults) {
        engine::Log::Error("{}", fault.ToString());
    }
    ApplyEconomyContent(content);
    return content;
}

} // namespace game
