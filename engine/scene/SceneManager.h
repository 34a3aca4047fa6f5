#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

#include <string_view>
#include <vector>

namespace engine {

/// Scene loading on the current engine context, with the component engine's names.
namespace SceneManager {
/// Replaces the build list: index 0 is the entry scene.
void SetBuildList(std::vector<SceneBuilder> builders);
int sceneCountInBuildSettings();
/// Requests a load: at the end of this frame (or at the start of the next one when asked between
/// frames) every object not kept across loads is destroyed and the scene is built. An index outside the
/// build list logs an error and changes nothing. A second request in the same frame replaces the first.
void LoadScene(int buildIndex);
void LoadScene(std::string_view name);
/// Loads a scene that is not in the build list; its build index reads -1.
void LoadScene(SceneBuilder builder);
Scene& GetActiveScene();
/// Raised right after a scene has been built and every Awake of it has run.
Event<Scene&>& sceneLoaded();
} // namespace SceneManager

} // namespace engine
