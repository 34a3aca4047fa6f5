/*
 * Keeps each transform's pose as local values and derives the world values on demand by going up
 * the parent chain, caching each result under its own bit. World setters convert their argument
 * into the parent's space, store it as a local value and end in WorldChanged, which drops the
 * cached results here and walks down into watched children. Reads mark the chain upwards through
 * Watch, and that marking is what lets a later change find the cached values below it.
 * Re-parenting goes through the same steps, so a kept world pose is captured before the old parent
 * is let go.
 */
#include "engine/core/Transform.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

namespace {
// Inverting a zero scale has no answer; the axis collapses instead of producing infinities.
float SafeInverse(float value) {
    return value == 0 ? 0 : 1 / value;
}
// Works per axis: a scale of (2, 0, 4) gives (0.5, 0, 0.25).
Vector3 InverseScale(const Vector3& scale) {
    return {SafeInverse(scale.x), SafeInverse(scale.y), SafeInverse(scale.z)};
}
} // namespace

// --- Local values ---

Vector3 Transform::localEulerAngles() const {
    // Only the quaternion is stored, so the angles read back may be a different triple for the
    // same turn than the one that was set.
    return localRotation_.EulerAngles();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    localRotation_ = Quaternion::Euler(degrees);
    WorldChanged();
}

// --- World values ---

// Each cached value is computed by the same expression as an uncached read, so caching changes no result.
Vector3 Transform::position() const {
    if ((cached_ & CACHED_POSITION) == 0) {
        worldPosition_ = parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
        cached_ |= CACHED_POSITION;
        // Without this mark a change above would skip this subtree in WorldChanged and leave the
        // cached value stale.
        Watch();
    }
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& value) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(value) : value;
    WorldChanged();
}

Quaternion Transform::rotation() const {
    if ((cached_ & CACHED_ROTATION) == 0) {
        worldRotation_ = parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
        cached_ |= CACHED_ROTATION;
        Watch();
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& value) {
    // The world rotation is parent * local, so the parent's inverse has to be applied on the left
    // to get the local part back.
    localRotation_ = parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * value : value;
    WorldChanged();
}

Vector3 Transform::eulerAngles() const {
    return rotation().EulerAngles();
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Quaternion::Euler(degrees));
}

Vector3 Transform::lossyScale() const {
    if ((cached_ & CACHED_SCALE) == 0) {
        // Multiplies axis by axis: a parent at 2 and a local scale of 3 give 6, whatever the
        // rotations between them.
        worldScale_ = parent_ != nullptr ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
        cached_ |= CACHED_SCALE;
        Watch();
    }
    return worldScale_;
}

// Both setters read only the parent's pose, so neither call disturbs the other's result. Each one
// reports its own change, so a listener is told twice.
void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::forward() const {
    return rotation() * Vector3::Forward();
}
Vector3 Transform::right() const {
    return rotation() * Vector3::Right();
}
Vector3 Transform::up() const {
    return rotation() * Vector3::Up();
}

void Transform::SetForward(const Vector3& direction) {
    SetRotation(Quaternion::LookRotation(direction));
}

Matrix4x4 Transform::localToWorldMatrix() const {
    if ((cached_ & CACHED_MATRIX) == 0) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        worldMatrix_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
        cached_ |= CACHED_MATRIX;
        Watch();
    }
    return worldMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().Inverse();
}

// --- Conversions ---

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (1, 0, 0), the point
    // (3, 0, 0) becomes (7, 0, 0) in the parent's space.
    const Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ != nullptr ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // Undo each level exactly (translate, rotate, scale) rather than inverting a matrix chain.
    const Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    // Reverses TransformPoint in the opposite order: x = 7 becomes (7 - 1) / 2 = 3. An axis with
    // zero scale yields 0.
    return Vector3::Scale(InverseScale(localScale_),
                          Quaternion::Inverse(localRotation_) * (inParent - localPosition_));
}

// Applies rotation only, so neither scale nor position affects the result; TransformVector applies
// scale as well.
Vector3 Transform::TransformDirection(const Vector3& local) const {
    return rotation() * local;
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ != nullptr ? parent_->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    const Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformVector(world) : world;
    return Vector3::Scale(InverseScale(localScale_), Quaternion::Inverse(localRotation_) * inParent);
}

// --- Movement ---

void Transform::Translate(const Vector3& offset, bool selfSpace) {
    // A self-space offset is rotated but not scaled, so its length stays in world units even on a
    // scaled object.
    SetPosition(position() + (selfSpace ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool selfSpace) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (selfSpace) {
        // Multiplying on the right turns about the object's own axes; the world case below
        // multiplies on the left.
        localRotation_ = localRotation_ * turn;
        WorldChanged();
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // Swings the offset from the pivot: for pivot (1, 0, 0), position (3, 0, 0) and 180 degrees
    // about the up axis, the offset (2, 0, 0) becomes (-2, 0, 0) and the object lands at (-1, 0,
    // 0).
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = worldPoint - position();
    // A target at the object's own position gives no direction to face, so the rotation is left as
    // it was.
    if (direction.SqrMagnitude() > 0) {
        SetRotation(Quaternion::LookRotation(direction, worldUp));
    }
}

// --- Hierarchy ---

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    // The walk starts at the new parent itself, so parenting to oneself is caught too. A cycle
    // would make the walks up the chain endless.
    for (const Transform* at = newParent; at != nullptr; at = at->parent_) {
        ENGINE_ASSERT(at != this, "a transform cannot become a child of its own descendant");
    }
    // Read while the old parent is still attached, since these values depend on its chain.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    DetachFromParent();
    // Clears the watched marks of this subtree before it moves. A mark carried under an unwatched
    // parent would stop Watch early, and changes above would no longer reach here.
    WorldChanged();
    parent_ = newParent;
    if (newParent != nullptr) {
        newParent->children_.push_back(this);
        // An object follows its parent's scene, so a kept hierarchy stays whole across loads.
        if (newParent->owner_->scene_ != owner_->scene_) {
            std::vector<SceneObject*> subtree;
            Engine::CollectSubtree(*owner_, subtree);
            for (SceneObject* member : subtree) {
                member->scene_ = newParent->owner_->scene_;
            }
        }
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = newParent != nullptr ? newParent->lossyScale() : Vector3::One();
        // Divides the parent's scale out: world 6 under a parent at 2 gives local 3, and a zero
        // parent axis gives 0.
        localScale_ = Vector3::Scale(worldScale, InverseScale(parentScale));
    }
    // Needed because localScale_ was written directly, and because a new parent changes the world
    // pose even when the local values are kept.
    WorldChanged();
    owner_->engine_->RefreshActive(*owner_);
}

// Keeps the order of the remaining siblings and leaves the cached world values alone, so the
// caller has to invalidate them.
void Transform::DetachFromParent() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

Transform* Transform::GetChild(int index) const {
    ENGINE_ASSERT(index >= 0 && index < childCount(), "child index out of range");
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts positions after this transform has been taken out: moving A to 1 in A, B, C
    // gives B, A, C. Values out of range go to the nearest end.
    const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() {
    if (parent_ != nullptr) {
        SetSiblingIndex(static_cast<int>(parent_->children_.size()));
    }
}

Transform& Transform::root() {
    Transform* at = this;
    while (at->parent_ != nullptr) {
        at = at->parent_;
    }
    return *at;
}

// A transform counts as a child of itself, since the walk starts here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at != nullptr; at = at->parent_) {
        if (at == &ancestor) {
            return true;
        }
    }
    return false;
}

// --- Change tracking ---

uint32_t Transform::worldVersion() const {
    // Asking for the version also subscribes to the next change above; an unwatched transform
    // would not have its number raised by it.
    Watch();
    return version_;
}

void Transform::Watch() const {
    // Stops at the first marked transform because everything above it is marked already, which
    // keeps repeated reads cheap.
    for (const Transform* at = this; at != nullptr && !at->watched_; at = at->parent_) {
        at->watched_ = true;
    }
}

void Transform::SetListener(TransformListener* listener) {
    listener_ = listener;
    if (listener != nullptr) {
        Watch();
    }
}

void Transform::WorldChanged() {
    // Only subtrees that hold or watch derived values are walked; the rest have nothing to forget. A
    // listened transform is watched from the read that follows each change, as any reader's.
    ++version_;
    cached_ = 0;
    if (listener_ != nullptr) {
        listener_->OnWorldChanged(*this);
    }
    if (!watched_) {
        return;
    }
    // After reading the position of C in a chain A, B, C, all three are marked; moving A clears
    // them all, and moving A again without a read in between stops at A.
    watched_ = false;
    for (Transform* child : children_) {
        if (child->watched_) {
            child->WorldChanged();
        }
    }
}

// Matches direct children one level per path segment, inactive ones included. When several
// children share a name, a branch lacking the rest of the path is given up and the next one tried.
Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->owner_->name() == head) {
            if (slash == std::string_view::npos) {
                return child;
            }
            if (Transform* found = child->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace engine
