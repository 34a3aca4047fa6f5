/*
 * Forwards scene requests to the current engine context, which is looked up on each call, so no
 * state is kept here. Loads are only requested; the engine carries them out later.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine::SceneManager {

void SetBuildList(std::vector<SceneBuilder> builders) {
    Engine::Current().SetBuildList(std::move(builders));
}

int sceneCountInBuildSettings() {
    return static_cast<int>(Engine::Current().buildList().size());
}

void LoadScene(int buildIndex) {
    Engine::Current().RequestSceneLoad(buildIndex);
}

// Compares names exactly and takes the first match, so a later entry of the same name can be
// loaded only by its index. An unknown name requests nothing.
void LoadScene(std::string_view name) {
    Engine& engine = Engine::Current();
    const auto& list = engine.buildList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) {
            engine.RequestSceneLoad(static_cast<int>(i));
            return;
        }
    }
    Log::Error("Scene '{}' couldn't be loaded: it is not in the build list", name);
}

void LoadScene(SceneBuilder builder) {
    Engine::Current().RequestSceneLoad(std::move(builder));
}

Scene& GetActiveScene() {
    return Engine::Current().activeScene();
}

Event<Scene&>& sceneLoaded() {
    return Engine::Current().sceneLoaded();
}

} // namespace engine::SceneManager
