#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
} // namespace

// --- Collider ---

Rigidbody* Collider::attachedRigidbody() const {
    // Inactive parents count: a collider that is queried at all has an active chain, and a body is a
    // body whether or not someone asks while it is switched off.
    return GetComponentInParent<Rigidbody>(true);
}

void Collider::OnEnable() {
    Engine::Current().GetOrAddModule<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    if (world_ != nullptr) {
        world_->Remove(*this);
    }
}

void Collider::OnDestroy() {
    // OnDisable has already run for anything that was registered; this is only a safety net.
    if (world_ != nullptr) {
        world_->Remove(*this);
    }
}

void Collider::ShapeChanged() {
    if (world_ != nullptr) {
        world_->NoteChanged(proxy_);
    }
}

// --- Shapes ---

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 scale = Abs(t.lossyScale());
    const float largest = std::max({scale.x, scale.y, scale.z});
    return WorldShape::Sphere(t.TransformPoint(center_), std::fabs(radius_) * largest);
}

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 half = Vector3::Scale(Abs(size_), Abs(t.lossyScale())) * 0.5f;
    return WorldShape::Box(t.TransformPoint(center_), half, t.rotation());
}

} // namespace engine
