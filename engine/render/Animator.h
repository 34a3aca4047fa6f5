#pragma once

#include "engine/core/Component.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// --- Controller definition ---

/// Kind of an animator parameter.
enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// One declared parameter with its default value (floats, ints and bools share `defaultValue`).
struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;
};

/// How a transition condition compares a parameter.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// One condition of a transition: `If`/`IfNot` test a bool or trigger; the others compare a number.
struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

/// A state of the controller: a named clip of `length` seconds that loops or holds its last frame.
struct AnimatorStateDef {
    std::string name;
    float length = 1.0f;
    bool loop = true;
    float speed = 1.0f;
};

/// A transition from `from` (empty: from any state) to `to` when every condition holds and, with
/// `hasExitTime`, once the normalized time of the source state reached `exitTime`.
struct AnimatorTransitionDef {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
};

/// A designer-set controller: parameters, states (the first is the default) and transitions.
struct AnimatorControllerDef {
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
};

// --- Animator ---

/// An animation controller on a scene object: typed parameters driving a small state machine that a
/// backend samples (current state, normalized time). Without a controller it is a parameter store.
/// Advanced by the render module after Update and the routines, before LateUpdate, with scaled time.
class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(AnimatorControllerDef controller);

    /// Replaces the controller: parameters reset to their defaults, the default state is entered.
    void SetController(AnimatorControllerDef controller);
    const AnimatorControllerDef& controller() const { return controller_; }

    // --- Parameters ---
    /// Sets a float parameter; an undeclared name becomes a float parameter, another type logs a warning.
    void SetFloat(const std::string& name, float value);
    /// The float parameter's value, 0 when there is no such float parameter.
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// Arms a trigger: it stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// True while the trigger is armed.
    bool IsTriggerSet(const std::string& name) const;
    /// True when a parameter of this name exists (declared or set before).
    bool HasParameter(const std::string& name) const;

    // --- Playback ---
    /// Playback speed multiplier of the whole animator.
    float speed() const { return speed_; }
    void SetSpeed(float value) { speed_ = value; }
    /// Name of the current state, empty without states.
    const std::string& currentStateName() const;
    /// Seconds since the current state was entered (scaled by speeds).
    float currentStateTime() const { return stateTime_; }
    /// Time in the current state in clip lengths: 0..1 over one pass, beyond 1 for loops that repeat.
    float currentNormalizedTime() const;
    /// Jumps to a state by name at the given normalized time; an unknown name logs a warning.
    void Play(const std::string& stateName, float normalizedTime = 0.0f);
    /// Advances the state machine by `deltaTime` seconds: time, then at most one transition.
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Parameter {
        AnimatorParameterType type = AnimatorParameterType::Float;
        float value = 0.0f;
    };

    Parameter* FindTyped(const std::string& name, AnimatorParameterType type, const char* operation);
    const Parameter* FindTypedConst(const std::string& name, AnimatorParameterType type) const;
    bool ConditionsHold(const AnimatorTransitionDef& transition) const;
    void ConsumeTriggers(const AnimatorTransitionDef& transition);
    int FindState(const std::string& name) const;
    void EnterState(int index, float normalizedTime);

    AnimatorControllerDef controller_;
    std::unordered_map<std::string, Parameter> parameters_;
    int state_ = -1;
    float stateTime_ = 0.0f;
    float speed_ = 1.0f;
};

} // namespace engine
