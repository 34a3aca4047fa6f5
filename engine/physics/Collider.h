#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WorldShape.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// A volume that overlap queries find. It takes part while it is active and enabled: it joins its
/// context's PhysicsWorld in OnEnable and leaves it in OnDisable (which the engine also runs before
/// OnDestroy), so a disabled collider, one on an inactive object or a destroyed one is never returned.
/// A collider marked with Destroy stays findable until its real destruction at the end of that frame.
class Collider : public Component {
public:
    /// A trigger is found only by queries that collide with triggers (see QueryTriggerInteraction).
    bool isTrigger = false;

    /// The Rigidbody on this object or, failing that, on the nearest parent; null when there is none.
    Rigidbody* attachedRigidbody() const;

    /// The collider's volume in world space from its transform as it is now (world position, rotation
    /// and lossy scale).
    virtual WorldShape worldShape() const = 0;
    /// The world axis-aligned box around worldShape().
    Bounds bounds() const { return worldShape().bounds(); }
    /// The values of its own (besides the transform) that worldShape() depends on.
    virtual void ShapeInputs(Vector3& a, Vector3& b) const = 0;

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    /// A value ShapeInputs reports has changed: the world reads the shape again at its next pose read.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr; // set while registered
    std::uint32_t proxy_ = 0;       // the world's slot for this collider, while registered
};

/// A sphere at `center` (in the object's space) of `radius`; the radius scales by the largest absolute
/// axis of the transform's lossy scale, so the sphere stays round under uneven scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const Vector3& center, float radius) : center_(center), radius_(radius) {}

    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value) {
        center_ = value;
        ShapeChanged();
    }
    /// The sign is ignored.
    float radius() const { return radius_; }
    void SetRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }

    WorldShape worldShape() const override;
    void ShapeInputs(Vector3& a, Vector3& b) const override {
        a = center_;
        b = {radius_, 0, 0};
    }

private:
    Vector3 center_{};
    float radius_ = 0.5f;
};

/// A box at `center` (in the object's space) of `size`, turned by the transform's world rotation and
/// scaled per axis by its lossy scale (skew from uneven parent scale is ignored, as lossy scale does).
class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const Vector3& center, const Vector3& size) : center_(center), size_(size) {}

    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value) {
        center_ = value;
        ShapeChanged();
    }
    /// Full edge lengths; signs are ignored.
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& value) {
        size_ = value;
        ShapeChanged();
    }

    WorldShape worldShape() const override;
    void ShapeInputs(Vector3& a, Vector3& b) const override {
        a = center_;
        b = size_;
    }

private:
    Vector3 center_{};
    Vector3 size_{1, 1, 1};
};

} // namespace engine
