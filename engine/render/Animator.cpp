/*
 * Holds an animator's typed parameters and steps a small state machine over the controller's
 * states. Setters write the parameters; Advance moves the current state's clock and then tests the
 * transitions against those parameters, entering at most one new state. The current state is an
 * index into the controller's state list, with -1 for no state, so it is meaningful only for the
 * controller it was set with. Enabling registers the animator with the render module and disabling
 * takes it out again.
 */
#include "engine/render/Animator.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Int:
        return "int";
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return "?";
}

} // namespace

Animator::Animator(AnimatorControllerDef controller) {
    SetController(std::move(controller));
}

// Drops all parameters of the previous controller, including those declared by a first write, but
// keeps the playback speed. When two definitions share a name, the later one decides both type and
// default.
void Animator::SetController(AnimatorControllerDef controller) {
    controller_ = std::move(controller);
    parameters_.clear();
    for (const AnimatorParameterDef& def : controller_.parameters) {
        parameters_[def.name] = Parameter{def.type, def.defaultValue};
    }
    // The old index may not fit the new list, so it is cleared first; without states it stays -1
    // and Advance does nothing.
    state_ = -1;
    if (!controller_.states.empty()) {
        EnterState(0, 0.0f);
    }
}

// --- Parameters ---

Animator::Parameter* Animator::FindTyped(const std::string& name, AnimatorParameterType type,
                                         const char* operation) {
    // Common path of the setters. A null result means the type did not match, and the caller must
    // then leave the value alone.
    auto found = parameters_.find(name);
    if (found == parameters_.end()) {
        // Without an authored controller asset, the first write declares the parameter: callers that
        // only drive values (blend trees of a backend) need no set-up step.
        return &(parameters_[name] = Parameter{type, 0.0f});
    }
    // A parameter keeps its first type until the controller is replaced: after SetFloat("x", 1),
    // SetInteger("x", 2) logs a warning and x stays 1.
    if (found->second.type != type) {
        Log::Warning("Animator on '{}': {} of '{}' which is a {} parameter, ignored", Component::name(),
                     operation, name, TypeName(found->second.type));
        return nullptr;
    }
    return &found->second;
}

// Reads neither declare a parameter nor log. An unknown name and a wrong type both give null,
// which the getters turn into 0 or false.
const Animator::Parameter* Animator::FindTypedConst(const std::string& name,
                                                    AnimatorParameterType type) const {
    auto found = parameters_.find(name);
    if (found == parameters_.end() || found->second.type != type) {
        return nullptr;
    }
    return &found->second;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Parameter* parameter = FindTyped(name, AnimatorParameterType::Float, "SetFloat")) {
        parameter->value = value;
    }
}

float Animator::GetFloat(const std::string& name) const {
    const Parameter* parameter = FindTypedConst(name, AnimatorParameterType::Float);
    return parameter != nullptr ? parameter->value : 0.0f;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (Parameter* parameter = FindTyped(name, AnimatorParameterType::Int, "SetInteger")) {
        parameter->value = static_cast<float>(value);
    }
}

int Animator::GetInteger(const std::string& name) const {
    const Parameter* parameter = FindTypedConst(name, AnimatorParameterType::Int);
    // The value is stored as a float and rounded to the nearest integer, halves away from zero: a
    // declared default of 2.5 reads as 3.
    return parameter != nullptr ? static_cast<int>(std::lround(parameter->value)) : 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Parameter* parameter = FindTyped(name, AnimatorParameterType::Bool, "SetBool")) {
        parameter->value = value ? 1.0f : 0.0f;
    }
}

bool Animator::GetBool(const std::string& name) const {
    const Parameter* parameter = FindTypedConst(name, AnimatorParameterType::Bool);
    return parameter != nullptr && parameter->value != 0.0f;
}

void Animator::SetTrigger(const std::string& name) {
    if (Parameter* parameter = FindTyped(name, AnimatorParameterType::Trigger, "SetTrigger")) {
        parameter->value = 1.0f;
    }
}

// Like the setters, this declares an unknown name, here as a trigger that is not armed.
void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* parameter = FindTyped(name, AnimatorParameterType::Trigger, "ResetTrigger")) {
        parameter->value = 0.0f;
    }
}

bool Animator::IsTriggerSet(const std::string& name) const {
    const Parameter* parameter = FindTypedConst(name, AnimatorParameterType::Trigger);
    return parameter != nullptr && parameter->value != 0.0f;
}

bool Animator::HasParameter(const std::string& name) const {
    return parameters_.count(name) != 0;
}

// --- Playback ---

const std::string& Animator::currentStateName() const {
    // The caller gets a reference, so the empty name needs storage that outlives the call.
    static const std::string NONE;
    return state_ >= 0 ? controller_.states[static_cast<size_t>(state_)].name : NONE;
}

float Animator::currentNormalizedTime() const {
    if (state_ < 0) {
        return 0.0f;
    }
    const AnimatorStateDef& state = controller_.states[static_cast<size_t>(state_)];
    // A clip without length counts as finished: this avoids the division and lets an exit time of
    // 1 pass at once.
    if (state.length <= 0.0f) {
        return 1.0f;
    }
    // With a length of 2 and 5 seconds elapsed this is 2.5, which a loop reports as it is and a
    // held clip as 1.
    const float normalized = stateTime_ / state.length;
    // A held (non-looping) clip stops on its last frame; a loop's whole passes stay visible for exit times.
    return state.loop ? normalized : std::min(normalized, 1.0f);
}

// Bypasses transitions: no condition is tested and no trigger consumed. Playing the current state
// again restarts it at the given time.
void Animator::Play(const std::string& stateName, float normalizedTime) {
    const int index = FindState(stateName);
    if (index < 0) {
        Log::Warning("Animator on '{}': no state '{}' to play", Component::name(), stateName);
        return;
    }
    EnterState(index, normalizedTime);
}

void Animator::Advance(float deltaTime) {
    if (state_ < 0) {
        return;
    }
    const AnimatorStateDef& state = controller_.states[static_cast<size_t>(state_)];
    // Both speeds multiply: a step of 0.1 with animator speed 2 and state speed 3 adds 0.6
    // seconds.
    stateTime_ += deltaTime * speed_ * state.speed;
    // A negative speed runs the clock backwards; it stops at the start, for loops too, instead of
    // wrapping to the end.
    if (stateTime_ < 0.0f) {
        stateTime_ = 0.0f;
    }
    // Transitions from this state are tried before those from any state, each list in authored order;
    // one transition per step keeps a chain of instant transitions from skipping states unseen.
    const std::string& current = state.name;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransitionDef& transition : controller_.transitions) {
            const bool fromHere = pass == 0 ? transition.from == current : transition.from.empty();
            if (!fromHere) {
                continue;
            }
            // The tolerance admits a time that rounding left just short of the exit time. Loop
            // time is not wrapped, so an exit time of 0.75 is still met at 1.2, in the second
            // pass.
            if (transition.hasExitTime && currentNormalizedTime() + 1e-6f < transition.exitTime) {
                continue;
            }
            if (!ConditionsHold(transition)) {
                continue;
            }
            const int target = FindState(transition.to);
            // A target name without a state skips the transition before its triggers are consumed,
            // so later transitions can still use them.
            if (target < 0) {
                continue;
            }
            // A conditionless any-state transition into the current state would restart it every step.
            if (pass == 1 && target == state_ && transition.conditions.empty()) {
                continue;
            }
            // Only the transition that is taken clears its triggers; those rejected above leave
            // them armed for a later step. The new state starts at 0, without the time by which
            // the old one overran its exit time.
            ConsumeTriggers(transition);
            EnterState(target, 0.0f);
            return;
        }
    }
}

// All conditions must hold, so an empty list passes. A condition on an unknown parameter fails in
// every mode, even IfNot. The parameter's type is not checked: the modes compare the stored float,
// where bools and armed triggers are 1.
bool Animator::ConditionsHold(const AnimatorTransitionDef& transition) const {
    for (const AnimatorCondition& condition : transition.conditions) {
        auto found = parameters_.find(condition.parameter);
        if (found == parameters_.end()) {
            return false;
        }
        const float value = found->second.value;
        bool holds = false;
        switch (condition.mode) {
        case AnimatorConditionMode::If:
            holds = value != 0.0f;
            break;
        case AnimatorConditionMode::IfNot:
            holds = value == 0.0f;
            break;
        case AnimatorConditionMode::Greater:
            holds = value > condition.threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = value < condition.threshold;
            break;
        case AnimatorConditionMode::Equals:
            holds = value == condition.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            holds = value != condition.threshold;
            break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// Selects by parameter type, not by condition mode, so a bool tested with If keeps its value.
void Animator::ConsumeTriggers(const AnimatorTransitionDef& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        auto found = parameters_.find(condition.parameter);
        if (found != parameters_.end() && found->second.type == AnimatorParameterType::Trigger) {
            found->second.value = 0.0f;
        }
    }
}

// Names are compared exactly, and the first of several states with the same name wins.
int Animator::FindState(const std::string& name) const {
    for (size_t i = 0; i < controller_.states.size(); ++i) {
        if (controller_.states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index must be valid for the current controller. Normalized time becomes seconds here: 0.5 in
// a clip of 4 seconds starts at 2.
void Animator::EnterState(int index, float normalizedTime) {
    state_ = index;
    stateTime_ = normalizedTime * controller_.states[static_cast<size_t>(index)].length;
}

// The module is given a raw pointer to this component, so OnDisable has to take it back.
void Animator::OnEnable() {
    Engine::Current().GetOrAddModule<RenderModule>().AddAnimator(this);
}

void Animator::OnDisable() {
    // The module may be absent here; a plain lookup avoids adding one just to remove an animator
    // from it.
    if (auto* module = Engine::Current().GetModule<RenderModule>()) {
        module->RemoveAnimator(this);
    }
}

} // namespace engine
