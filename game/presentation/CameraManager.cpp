#include "game/presentation/CameraManager.h"

#include "engine/core/Transform.h"

namespace game {

using engine::Vector3;

namespace {

/// The direction on the ground plane; an axis shorter than this once flattened has no ground direction.
Vector3 Flatten(Vector3 axis) {
    axis.y = 0;
    return axis.Magnitude() < 0.00001f ? Vector3::Zero() : axis.Normalized();
}

} // namespace

void CameraManager::Awake() {
    SingletonComponent::Awake();
}

engine::Camera* CameraManager::GetMainCamera() {
    // A manager whose camera was destroyed must not leave its callers without any camera: the engine's
    // main camera is what the scene renders through then.
    if (const CameraManager* manager = instance.Get()) {
        if (engine::Camera* camera = manager->mainCam.Get()) {
            return camera;
        }
    }
    return engine::Camera::main();
}

Vector3 CameraManager::ConvertToCameraRelativeInput(const engine::Vector2& input) const {
    const engine::Camera* camera = GetMainCamera();
    if (camera == nullptr) {
        return Vector3::Zero();
    }
    const engine::Transform& view = camera->transform();
    return Flatten(view.forward()) * input.y + Flatten(view.right()) * input.x;
}

} // namespace game
