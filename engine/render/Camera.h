#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <optional>

namespace engine {

/// A view of the scene from its object's transform (looking along +Z). Projections follow GL clip
/// conventions (`Matrix4x4::Perspective` / `Ortho`); screen points are pixels from the lower-left corner
/// of the screen (`engine/ui/Screen.h`), with z the distance in front of the camera in world units.
class Camera : public Component {
public:
    /// The first enabled camera tagged main, else the first enabled camera; null when none is enabled.
    static Camera* main();

    // --- Settings ---
    /// Tagged as the main camera (the component engine's "MainCamera" tag).
    bool tagMain() const { return tagMain_; }
    void SetTagMain(bool value) { tagMain_ = value; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    /// Half the view's height in world units, for orthographic projection.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float value) { orthographicSize_ = value; }
    /// Vertical field of view in degrees, for perspective projection.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float value) { near_ = value; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float value) { far_ = value; }
    /// Width over height: the explicit value, else the pixel rectangle's.
    float aspect() const;
    void SetAspect(float value) { aspect_ = value; }
    /// Goes back to the pixel rectangle's aspect.
    void ResetAspect() { aspect_.reset(); }
    /// The part of the screen drawn into, in viewport units (0..1, lower-left origin).
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& value) { rect_ = value; }
    /// rect() in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    const Color& backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& value) { backgroundColor_ = value; }
    /// Cameras draw in ascending depth.
    float depth() const { return depth_; }
    void SetDepth(float value) { depth_ = value; }
    /// Bit i set: objects on layer i are drawn.
    uint32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }

    // --- Matrices ---
    /// World to GL view space (right-handed, looking down -Z), from the transform without scale.
    Matrix4x4 worldToCameraMatrix() const;
    /// The inverse of worldToCameraMatrix.
    Matrix4x4 cameraToWorldMatrix() const;
    /// GL projection of this camera's settings.
    Matrix4x4 projectionMatrix() const;

    // --- Conversions ---
    /// (0..1, 0..1) across the camera's rect, z = distance in front of the camera.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The world point at viewport (x, y) and z world units in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    /// The ray from the near plane through the viewport point (parallel to the view when orthographic).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool tagMain_ = false;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    std::optional<float> aspect_;
    Rect rect_{0, 0, 1, 1};
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
    float depth_ = 0.0f;
    uint32_t cullingMask_ = 0xFFFFFFFFu;
};

} // namespace engine
