#include "game/camera/CameraController.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <fmt/format.h>

namespace game {

using engine::Vector3;

namespace {

const NamedLogger LOG("CameraController");

} // namespace

// --- Lifecycle ---

void CameraController::Awake() {
    virtualCamera_ = GetComponent<engine::Camera>();
    if (!virtualCamera_) {
        LOG.LogError(fmt::format("no camera on '{}': the camera follows the car but cannot zoom",
                                 sceneObject().name()));
    }
}

void CameraController::Start() {
    // Designer values are checked once the scene has set them; the zoom copes with both faults.
    if (zoomPerCarPart <= 0) {
        LOG.LogError(fmt::format("zoomPerCarPart is {}, not positive: the camera keeps the initial size",
                                 zoomPerCarPart));
    }
    if (zoomSpeed <= 0) {
        LOG.LogError(fmt::format("zoomSpeed is {}, not positive: zooms happen at once", zoomSpeed));
    }
    StartRoutine(ArmZoom());
}

void CameraController::OnEnable() {
    // A part change while the camera was off found it unable to zoom, and deactivation stops a running
    // zoom half-way; either way the lens may no longer fit the car.
    if (armed_) {
        UpdateCameraZoom();
    }
}

engine::Routine CameraController::ArmZoom() {
    if (CarController* car = CarController::instance.Get()) {
        car->NewCarPartAddedEvent.Subscribe(this, &CameraController::UpdateCameraZoom);
        car->CarPartsMergedEvent.Subscribe(this, &CameraController::UpdateCameraZoom);
    } else {
        LOG.LogError("no CarController in the stage: the camera neither follows nor zooms");
    }
    // The car restores its saved parts in its own start routine once the stage is ready. Waiting for the
    // stage alone would race it: a camera whose routine resumes first in that frame would count the scene's
    // parts, and the restored ones raise no event, so a long car would stay zoomed in.
    co_await engine::WaitUntil([] {
        const CarController* car = CarController::instance.Get();
        return RoadManager::IsStageReady() && (car == nullptr || car->partsPlaced());
    });
    armed_ = true;
    UpdateCameraZoom();
}

// --- Follow ---

std::optional<Vector3> CameraController::GetFollowTarget() const {
    const CarController* car = CarController::instance.Get();
    if (car == nullptr) {
        return std::nullopt;
    }
    Vector3 sum;
    int count = 0;
    for (const auto& part : car->GetCarParts()) {
        if (part) {
            sum += part->transform().position();
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    const Vector3 centre = sum / static_cast<float>(count);
    return centre - transform().forward() * cameraDistance + Vector3{0, yOffset, 0};
}

void CameraController::LateUpdate() {
    // After every Update: the car has moved its parts for this frame whichever object the scene made
    // first, so the camera never trails a frame behind (and judders when the order changes).
    const std::optional<Vector3> target = GetFollowTarget();
    if (!target) {
        return;
    }
    // A stopped car still gets caught up with at followSpeed; a fast one is never left behind.
    const float speed = std::max(followSpeed, CarController::instance->GetCarSpeed());
    const float t = speed * engine::Time::deltaTime();
    // The engine's vector slerp (clamped to [0, 1]): the two positions taken as vectors from the origin.
    transform().SetPosition(Vector3::Slerp(transform().position(), *target, t));
}

// --- Zoom ---

int32_t CameraController::CarPartCount() const {
    const CarController* car = CarController::instance.Get();
    return car != nullptr ? static_cast<int32_t>(car->GetCarParts().size()) : 0;
}

float CameraController::GetTargetZoom(int32_t carPartCount) const {
    if (zoomPerCarPart <= 0) {
        return INITIAL_CAMERA_ZOOM;
    }
    // Only complete groups count; a car missing its fixed parts has no mergeable parts, not fewer than 0.
    const int32_t mergeableParts = std::max(carPartCount - 2, 0);
    return zoomAmount * static_cast<float>(mergeableParts / zoomPerCarPart) + INITIAL_CAMERA_ZOOM;
}

void CameraController::UpdateCameraZoom() {
    engine::Camera* lens = virtualCamera_.Get();
    if (lens == nullptr || !isActiveAndEnabled()) {
        return;
    }
    const float target = GetTargetZoom(CarPartCount());
    if (lens->orthographicSize() == target) {
        // A zoom still running heads for an older target and would carry the lens away from this one.
        if (zoomRoutine_) {
            StopRoutine(zoomRoutine_);
            zoomRoutine_ = {};
        }
        return;
    }
    if (zoomRoutine_) {
        StopRoutine(zoomRoutine_);
    }
    zoomTarget_ = target;
    zoomRoutine_ = StartRoutine(CheckCameraZoom(target));
}

engine::Routine CameraController::CheckCameraZoom(float targetZoom) {
    float timer = 0;
    const engine::Camera* start = virtualCamera_.Get();
    if (start == nullptr) {
        co_return;
    }
    const float initial = start->orthographicSize();
    while (true) {
        engine::Camera* lens = virtualCamera_.Get();
        if (lens == nullptr || lens->orthographicSize() == targetZoom) {
            break;
        }
        const float blend = zoomSpeed > 0 ? engine::Mathf::Clamp01(timer) : 1.0f;
        // The last step sets the target itself: initial + (target - initial) can miss it by a rounding
        // step when the two sizes are far apart, and the routine would then never end.
        lens->SetOrthographicSize(blend >= 1.0f ? targetZoom : initial + (targetZoom - initial) * blend);
        timer += zoomSpeed * engine::Time::deltaTime();
        co_await engine::WaitFrames(1);
    }
}

// --- State ---

engine::RoutineHandle CameraController::zoomRoutine() const {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!zoomRoutine_ || engine == nullptr || !engine->routines().IsRunning(zoomRoutine_)) {
        return {};
    }
    return zoomRoutine_;
}

std::optional<float> CameraController::zoomTarget() const {
    if (!zoomRoutine()) {
        return std::nullopt;
    }
    return zoomTarget_;
}

} // namespace game
