#pragma once

namespace engine {
class Scene;
class SceneObject;
class Text;
} // namespace engine

namespace game {

/// What InternetReachabilityManager needs of its prompt: the object to show and hide (`canvas`) and the
/// label for the latest error (`lastStatusText`).
struct NoConnectionPrompt {
    engine::SceneObject* canvas = nullptr;
    engine::Text* statusText = nullptr;
};

/// Builds the no-connection prompt in scene: a root canvas above every other interface, a dim backdrop
/// that takes every touch, the title "No connection" and an empty status label. It starts hidden and is
/// kept across scene loads, as the manager that shows it is.
NoConnectionPrompt BuildNoConnectionPrompt(engine::Scene& scene);

} // namespace game
