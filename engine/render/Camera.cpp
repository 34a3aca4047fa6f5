/*
 * Builds a camera's matrices and converts points between world, viewport and screen space. A world
 * point passes through the view matrix and the projection to viewport units, then through the
 * pixel rectangle to the screen; the way back solves the projection at a given distance. In
 * viewport and screen points z stays the distance in front of the camera, not a depth-buffer
 * value. Matrices and rectangles are computed on each call, so changed settings need no refresh.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Screen.h"

#include <cmath>

namespace engine {

// Returns null when there is no current engine or no render module. An untagged set of cameras
// still has a main one: the first in the module's list.
Camera* Camera::main() {
    Engine* engine = Engine::TryCurrent();
    RenderModule* module = engine != nullptr ? engine->GetModule<RenderModule>() : nullptr;
    if (module == nullptr || module->cameras().empty()) {
        return nullptr;
    }
    for (Camera* camera : module->cameras()) {
        if (camera->tagMain()) {
            return camera;
        }
    }
    return module->cameras().front();
}

// --- Settings ---

Rect Camera::pixelRect() const {
    // Follows the current screen size: a rect of (0.5, 0, 0.5, 1) on a 1920 by 1080 screen starts
    // at x 960 and is 960 wide.
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    return Rect{rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    if (aspect_) {
        return *aspect_;
    }
    const Rect pixels = pixelRect();
    // A rectangle without height gives 1 rather than a division by zero.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

// --- Matrices ---

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::WorldToCamera(transform().position(), transform().rotation());
}

// The flip is applied to the point first, because view space looks down -Z and the transform along
// +Z: view point (0, 0, -5) ends up 5 units in front of the camera.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    // Built directly rather than inverted: the rigid transform undone, exact to rounding.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()) *
           Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic_) {
        // The size is half the height: size 5 with aspect 2 spans -10 to 10 across and -5 to 5
        // upwards.
        return Matrix4x4::Ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_,
                                orthographicSize_, near_, far_);
    }
    return Matrix4x4::Perspective(fieldOfView_, a, near_, far_);
}

// --- Conversions ---

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Matrix4x4 projection = projectionMatrix();
    // Only the x, y and w rows are worked out; the z row is not needed, since the result carries
    // the view distance.
    const float clipX =
        projection(0, 0) * view.x + projection(0, 1) * view.y + projection(0, 2) * view.z + projection(0, 3);
    const float clipY =
        projection(1, 0) * view.x + projection(1, 1) * view.y + projection(1, 2) * view.z + projection(1, 3);
    float clipW =
        projection(3, 0) * view.x + projection(3, 1) * view.y + projection(3, 2) * view.z + projection(3, 3);
    if (std::fabs(clipW) < 1e-12f) {
        clipW = 1e-12f; // a point in the eye's plane: far off screen rather than a division by zero
    }
    // Maps -1..1 to 0..1. The sign change makes z positive in front of the camera and negative
    // behind it.
    return {clipX / clipW * 0.5f + 0.5f, clipY / clipW * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Matrix4x4 projection = projectionMatrix();
    const float viewZ = -viewport.z;
    // In GL projections w does not depend on x or y, so the depth alone gives it: the distance for
    // perspective, 1 for orthographic.
    const float clipW = projection(3, 2) * viewZ + projection(3, 3);
    if (std::fabs(clipW) < 1e-12f) {
        return transform().position(); // every perspective ray starts at the eye
    }
    // Solve the projection's x and y rows for the view-space point at the asked depth. Going through the
    // inverse matrix instead would pass through the depth value, whose precision vanishes far away.
    const float ndcX = viewport.x * 2.0f - 1.0f;
    const float ndcY = viewport.y * 2.0f - 1.0f;
    // Example with a 90 degree field of view and aspect 1: viewport (1, 0.5, 10) has ndcX 1 and
    // clipW 10, so the view point is (10, 0, -10).
    const Vector3 view{(ndcX * clipW - projection(0, 2) * viewZ - projection(0, 3)) / projection(0, 0),
                       (ndcY * clipW - projection(1, 2) * viewZ - projection(1, 3)) / projection(1, 1),
                       viewZ};
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect pixels = pixelRect();
    // An empty rectangle divides by 1, which keeps the result finite.
    const float w = pixels.width > 0 ? pixels.width : 1.0f;
    const float h = pixels.height > 0 ? pixels.height : 1.0f;
    return {(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Both kinds start on the near plane. A perspective ray takes its direction from the eye to that
// point, so the near plane must lie away from the eye; orthographic rays all share the forward
// direction.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, near_});
    if (orthographic_) {
        return Ray(onNear, transform().forward());
    }
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() {
    Engine::Current().GetOrAddModule<RenderModule>().AddCamera(this);
}

void Camera::OnDisable() {
    // Does nothing when the module is already gone.
    if (auto* module = Engine::Current().GetModule<RenderModule>()) {
        module->RemoveCamera(this);
    }
}

} // namespace engine
