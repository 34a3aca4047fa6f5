#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/routines/Routine.h"

#include <cstdint>
#include <optional>

namespace game {

/// Drives the camera rig's orthographic camera (the `engine::Camera` on this object). Every frame, after
/// the car has moved, it moves towards a point `cameraDistance` back along its own fixed view direction
/// from the centre of the car's parts, at least at `followSpeed` and faster when the car drives faster;
/// whenever the car gains or merges parts it blends its orthographic size to one that fits the longer or
/// shorter car. The view direction is the rig's rotation, set by the designer; this component never
/// turns the camera.
class CameraController : public engine::Component {
public:
    /// The orthographic size of a car with fewer than `zoomPerCarPart` mergeable parts.
    static constexpr float INITIAL_CAMERA_ZOOM = 9.0f;

    // --- Designer values ---
    /// Mergeable parts per zoom step; must be positive (otherwise the camera keeps the initial size).
    int32_t zoomPerCarPart = 3;
    /// Orthographic size added per complete group of `zoomPerCarPart` mergeable parts.
    float zoomAmount = 1.5f;
    /// Zoom progress per second: a zoom takes 1 / zoomSpeed seconds (at once when not positive).
    float zoomSpeed = 2.0f;
    /// The slowest follow rate, per second; the car's speed takes over when it is higher.
    float followSpeed = 2.0f;
    /// How far the camera stands back from the car's centre along its view direction.
    float cameraDistance = 40.0f;
    /// Extra height of the camera above that point.
    float yOffset = 0.0f;

    // --- Zoom ---
    /// The orthographic size that fits a car of `carPartCount` parts (the two fixed parts included):
    /// INITIAL_CAMERA_ZOOM plus zoomAmount per complete group of zoomPerCarPart mergeable parts.
    float GetTargetZoom(int32_t carPartCount) const;
    /// Handler of the car's part changes: when the lens is not at the target size of the car's current
    /// part count, restarts the zoom routine from the current size; when it is, stops any zoom still
    /// heading elsewhere. Does nothing while this component is not active and enabled (OnEnable catches
    /// up) or when there is no lens.
    void UpdateCameraZoom();
    /// The zoom routine: blends the lens linearly from its size at the start to `targetZoom` over
    /// 1 / zoomSpeed seconds of game time, one step per frame, and ends on exactly `targetZoom`.
    engine::Routine CheckCameraZoom(float targetZoom);

    // --- State ---
    /// The lens: the camera on this object, taken when the component is created; null without one.
    engine::Camera* virtualCamera() const { return virtualCamera_.Get(); }
    /// The running zoom routine, or an empty handle when no zoom is running.
    engine::RoutineHandle zoomRoutine() const;
    /// The size the running zoom heads for; none when no zoom is running.
    std::optional<float> zoomTarget() const;
    /// Where the follow puts the camera for the car's parts now; none without a car or parts.
    std::optional<engine::Vector3> GetFollowTarget() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    /// Registers on the car's part events, waits for the first path and the car's restored parts, then
    /// zooms to fit the car.
    engine::Routine ArmZoom();
    /// The number of car parts now (0 without a car).
    int32_t CarPartCount() const;

    engine::Ref<engine::Camera> virtualCamera_;
    engine::RoutineHandle zoomRoutine_;
    float zoomTarget_ = INITIAL_CAMERA_ZOOM;
    /// Set once the first zoom after the path exists has been asked for; OnEnable only catches up after.
    bool armed_ = false;
};

} // namespace game
