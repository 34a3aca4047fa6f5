#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// The stage's registry of its cameras: the rendering camera that world-to-screen conversions (flying
/// currency icons, popups pointing into the world) go through, and the rig's camera that follows the car.
class CameraManager : public SingletonComponent<CameraManager> {
public:
    /// Designer value: the scene's rendering camera.
    engine::Ref<engine::Camera> mainCam;
    /// Designer value: the camera rig's camera, the one `CameraController` drives; kept for lookups only.
    engine::Ref<engine::Camera> gameCam;

    /// The registered manager's `mainCam` while both exist, else the engine's main camera; null when the
    /// scene has no enabled camera.
    static engine::Camera* GetMainCamera();

    /// Maps a stick-like input onto the ground as the main camera sees it: input.y along the camera's
    /// forward and input.x along its right, both flattened to y = 0 and normalised (the zero vector for an
    /// axis that points straight up or down). The zero vector when there is no camera.
    engine::Vector3 ConvertToCameraRelativeInput(const engine::Vector2& input) const;

protected:
    void Awake() override;
};

} // namespace game
