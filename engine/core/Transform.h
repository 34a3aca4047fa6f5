#pragma once

#include "engine/core/Object.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

/// Told whenever the world pose of a transform it listens to may have changed, as its worldVersion()
/// changes: a local value of the transform or of one above it, or its parent.
class TransformListener {
public:
    virtual void OnWorldChanged(Transform& transform) = 0;

protected:
    ~TransformListener() = default;
};

/// Position, rotation and scale of one scene object, relative to its parent; the hierarchy of objects.
/// World values are derived from the parent chain and kept until a local value of this transform or of one
/// above it changes (or the parent does), so they are always current and a repeated read is free.
class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& sceneObject() const { return *owner_; }

    // --- Local values ---
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& value) {
        localPosition_ = value;
        WorldChanged();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& value) {
        localRotation_ = value;
        WorldChanged();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& value) {
        localScale_ = value;
        WorldChanged();
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // --- World values ---
    Vector3 position() const;
    void SetPosition(const Vector3& value);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& value);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// World scale as the product of the local scales up the chain (ignores skew, as engines do).
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    /// Turns the object so that its forward axis points along `direction`.
    void SetForward(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // --- Conversions between this object's space and the world ---
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    // --- Movement ---
    /// Moves by `offset` in world space, or in the object's own space when `selfSpace` is true.
    void Translate(const Vector3& offset, bool selfSpace = false);
    /// Turns by Euler angles in degrees, about the object's own axes or the world's.
    void Rotate(const Vector3& eulerDegrees, bool selfSpace = true);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::Up());

    // --- Hierarchy ---
    Transform* parent() const { return parent_; }
    /// Re-parents (null for the scene root). With `worldPositionStays` the world pose is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Index among the parent's children (0 for a root object).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;
    /// Finds a descendant by a "/"-separated path of names, e.g. "Body/Hammer"; null when missing.
    Transform* Find(std::string_view path) const;

    // --- Change tracking ---
    /// A number that differs from any earlier answer once the world pose may have changed since then (a
    /// local value here or above, or the parent). Readers that keep a value derived from the pose compare it.
    uint32_t worldVersion() const;
    /// Sets the one listener of this transform (null for none); it must be cleared before the listener
    /// goes. Setting one watches the transform, so that a change above reaches it until the next change
    /// (a listener that wants the changes after that reads the transform again, as any reader does).
    void SetListener(TransformListener* listener);
    TransformListener* listener() const { return listener_; }

private:
    friend class SceneObject;
    friend class Engine;
    void DetachFromParent();
    /// The world values of this transform and everything below it are stale.
    void WorldChanged();
    /// Marks this transform and those above it as holding (or watched for) derived values, so that a
    /// change above reaches it.
    void Watch() const;

    enum : uint8_t { CACHED_POSITION = 1, CACHED_ROTATION = 2, CACHED_SCALE = 4, CACHED_MATRIX = 8 };

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};

    // Derived world values, valid while their bit in cached_ is set.
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable Matrix4x4 worldMatrix_{};
    mutable uint8_t cached_ = 0;
    // Set when this transform or one below it holds a cached value or is watched: a change walks down only
    // into such subtrees. Set on a transform, it is set on every transform above it.
    mutable bool watched_ = false;
    uint32_t version_ = 0;
    TransformListener* listener_ = nullptr;
};

} // namespace engine
