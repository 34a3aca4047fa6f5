#pragma once

#include "engine/scene/Scene.h"

namespace app {

/// Names of the showcase's objects that checks look for.
namespace ShowcaseNames {
inline constexpr const char* CAMERA = "Showcase Camera";
inline constexpr const char* SPHERE = "Toon Sphere";
inline constexpr const char* FADING_CRATE = "Fading Crate";
inline constexpr const char* PULSING_GEM = "Pulsing Gem";
inline constexpr const char* BURST = "Spark Burst";
inline constexpr const char* RICH_LABEL = "Rich Label";
inline constexpr const char* PROGRESS_FILL = "Progress Fill";
inline constexpr const char* SOUND_BUTTON = "Sound Button";
} // namespace ShowcaseNames

/// Builds the renderer's showcase into the active scene: toon-shaded, outlined objects under an
/// ambiance sky (a sphere, a building, trees and stones drawn instanced, a crate fading between opaque
/// and transparent, a pulsing gem), a looping spark burst, and an interface with a panel of rich text
/// (a colour tag and an inline sprite), a filling progress bar, a radial timer, a masked ticker, a
/// fading hint and a button that plays a sound.
void BuildShowcase();

/// The showcase as a scene for SceneManager::LoadScene.
engine::SceneBuilder ShowcaseSceneBuilder();

} // namespace app
