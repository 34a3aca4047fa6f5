#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/upgrades/EconomyContent.h"

#include <string>

namespace game {

class AddButtonManager;
class MergeButtonManager;
class SpeedButtonManager;
class CapacityButtonManager;

/// Names of the button objects (their level-progress keys are "Level" + these), and of the strip the
/// buttons build themselves when the HUD has no bottom panel.
namespace UpgradeButtonNames {
inline constexpr const char* ADD = "AddButton";
inline constexpr const char* MERGE = "MergeButton";
inline constexpr const char* SPEED = "SpeedButton";
inline constexpr const char* CAPACITY = "CapacityButton";
inline constexpr const char* FALLBACK_CANVAS = "UpgradeCanvas";
inline constexpr const char* FALLBACK_STRIP = "UpgradeButtonStrip";
} // namespace UpgradeButtonNames

/// Sprite names (SpriteCatalog) the buttons show; painted in code when the catalogue lacks them.
namespace UpgradeSprites {
inline constexpr const char* ACTIVE = "upgrade_button_active";
inline constexpr const char* PASSIVE = "upgrade_button_passive";
inline constexpr const char* COIN = "upgrade_coin";
} // namespace UpgradeSprites

/// The four buttons an install made.
struct UpgradeButtons {
    engine::Ref<AddButtonManager> add;
    engine::Ref<MergeButtonManager> merge;
    engine::Ref<SpeedButtonManager> speed;
    engine::Ref<CapacityButtonManager> capacity;
};

/// Builds the four buttons side by side into `parent` (the HUD's bottom strip), or into a bottom strip of
/// their own canvas when it is null, priced from `content`. Each button has a title, a coin and price, a
/// "Lvl N" label, active and passive sprites; add and merge have their "MAX" and "N/A" markers.
UpgradeButtons BuildUpgradeButtons(engine::Scene& scene, engine::RectTransform* parent,
                                   const EconomyContent& content);

/// Gives the live buttons the records of `content` by their names and its press feedback, refreshing
/// their prices and states; for tuning without a restart.
void ApplyEconomyContent(const EconomyContent& content);
/// Reads the economy file at `path` (faults logged as errors) and applies it to the live buttons.
EconomyContent ReloadEconomyContent(const std::string& path);

} // namespace game
