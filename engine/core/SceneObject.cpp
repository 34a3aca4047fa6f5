/*
 * Keeps the enabled and active flags of components and scene objects, and hands the work that
 * follows from a change to the owning engine. Setters store the flag before calling the engine, so
 * callbacks run from there read the new state. Attach gives a component its owner, which the other
 * component methods rely on.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// Shared by all engine contexts; the first object gets 1, and a new context continues the count.
uint64_t nextCreationSerial = 0;
} // namespace

// --- Component ---

Transform& Component::transform() const {
    return object_->transform();
}

const std::string& Component::name() const {
    return object_->name();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    enabled_ = value;
    // Before Awake, or under an inactive object, only the stored flag changes.
    if (!awoken_ || !object_->activeInHierarchy_) {
        return;
    }
    Engine& engine = *object_->engine_;
    if (value) {
        engine.RunEnable(this);
    } else {
        engine.RunDisable(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!object_->activeInHierarchy_) {
        Log::Error("Routine of {} couldn't be started because '{}' is inactive", TypeNameOf(*this),
                   object_->name());
        return {};
    }
    // Passing this component as owner is what lets StopAllRoutines find the routine.
    return object_->engine_->routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    object_->engine_->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    object_->engine_->routines().StopAll(this);
}

// --- SceneObject ---

SceneObject::SceneObject(Engine& engine, std::string name, Scene* scene)
    : engine_(&engine), name_(std::move(name)), scene_(scene), transform_(*this),
      creationSerial_(++nextCreationSerial) {}

SceneObject::~SceneObject() {
    // Components go first: their destructors may still look at the transform.
    while (!components_.empty()) {
        components_.pop_back();
    }
    // Refs read null before the members go; the base destructor's second call then finds no record
    // and does nothing.
    MarkDead();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void SceneObject::SetLayer(int value) {
    if (value < 0 || value > 31) {
        Log::Error("Layer {} of '{}' is outside 0..31; kept {}", value, name_, layer_);
        return;
    }
    layer_ = value;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) {
        return;
    }
    activeSelf_ = value;
    engine_->RefreshActive(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Owner and list entry are set before Register, so hooks run from it can already use name()
    // and transform().
    raw->object_ = this;
    components_.push_back(std::move(component));
    engine_->Register(raw);
}

} // namespace engine
