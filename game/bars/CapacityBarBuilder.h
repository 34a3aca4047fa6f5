#pragma once

namespace engine {
class RectTransform;
class Scene;
} // namespace engine

namespace game {

class CapacityBarManager;
class CollectableHandler;

/// Name of the capacity bar's object, and of the unlimited sign's sprite (painted when the catalogue
/// lacks it).
inline constexpr const char* CAPACITY_BAR_NAME = "CapacityBar";
inline constexpr const char* INFINITY_SPRITE = "capacity_infinity";

/// Builds the capacity bar under the HUD's top bar of `hudCanvas`, following `pile` (none: the bar shows
/// nothing until given one).
CapacityBarManager* BuildCapacityBar(engine::Scene& scene, engine::RectTransform& hudCanvas,
                                     CollectableHandler* pile);

} // namespace game
