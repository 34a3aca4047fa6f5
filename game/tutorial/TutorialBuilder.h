#pragma once

#include "game/upgrades/UpgradeButtonBuilder.h"

namespace engine {
class Scene;
}

namespace game {

class TutorialManager;

/// Name of the tutorial's root object, and the sprite its hands show.
inline constexpr const char* TUTORIAL_OBJECT_NAME = "Tutorial";
inline constexpr const char* TUTORIAL_HAND_SPRITE = "tutorial_hand";
/// The tutorial's canvas sorts over the HUD (0) and under the popups.
inline constexpr int TUTORIAL_SORTING_ORDER = 20;

/// Builds the first-play tutorial into `scene`: the "Tutorial" object with its TutorialManager, the two
/// markers, and its canvas with the overlay of each step (a short instruction on a panel), the pulsing
/// hands (the one of step 0 over the play area, the button steps' over `buttons`' add and merge buttons)
/// and the backdrop that dims the city above the HUD's bottom strip (`bottomStripTop` reference pixels
/// from the bottom edge). Every overlay starts hidden and none catches a touch, so a held finger still
/// drives the car through them.
TutorialManager* BuildTutorial(engine::Scene& scene, const UpgradeButtons& buttons, float bottomStripTop);

} // namespace game
