#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Marks an object as one physical body: every collider on it or on its descendants belongs to it (unless
/// a nearer Rigidbody sits in between) and reports it as `attachedRigidbody()`. The model has no dynamics;
/// the body is what game code looks its components up on. Like the component engine's bodies it has no
/// on/off switch of its own: its enabled flag is ignored.
class Rigidbody : public Component {};

} // namespace engine
