#pragma once
// AnimatorController: the shared description of a state machine that Animator components play — named
// states, each with a length, an optional loop, an exit to another state when it ends, and the keyframed
// float channels it drives on the animated object or its children; parameters (floats, ints, bools,
// triggers) with their defaults; and transitions taken when parameter conditions hold. One controller may be
// shared by any number of animators (every button of a menu, say); it holds no per-animator state.

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;

// What a channel writes. The transform properties write one component of the local position, Euler angles
// (degrees) or scale; Custom calls the channel's setter.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Custom,
};

struct AnimationChannel {
    // The animated object below the animator's object, as Transform::Find takes it ("Arm/Hand"); empty means
    // the animator's own object. A path that finds nothing is skipped.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalScaleX;
    // Custom channels: receives the animated object and the curve's value.
    std::function<void(GameObject&, float)> setter;
    // Over the state's time in seconds (0 .. the state's length).
    AnimationCurve curve;
};

struct AnimatorState {
    std::string name;
    // Seconds at speed 1. A length of 0 or less ends the state at its first step.
    float length = 1.0f;
    float speed = 1.0f;
    // When set, the float parameter of that name multiplies the speed.
    std::string speedParameter;
    // Looping states start again at the end and never end by themselves.
    bool loop = false;
    // The state a non-looping state goes to when it ends; empty: it holds its last frame.
    std::string exitState;
    std::vector<AnimationChannel> channels;

    // Adds a channel; returns this state for chaining.
    AnimatorState& Channel(std::string path, AnimatedProperty property, AnimationCurve curve);
    AnimatorState& CustomChannel(std::string path, std::function<void(GameObject&, float)> setter,
                                 AnimationCurve curve);
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    // The default: floats use it as is, ints round it, bools and triggers test it against 0.
    float defaultValue = 0.0f;
};

enum class AnimatorConditionMode {
    If,       // bool or trigger set
    IfNot,    // bool clear
    Greater,  // float or int above threshold
    Less,     // float or int below threshold
    Equals,   // int equal to threshold
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

// Taken at a step when the animator is in `from` (empty: any state other than `to`) and every condition
// holds; triggers the conditions used are cleared. Transitions are tried in the order they were added.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
};

class AnimatorController : public Object {
public:
    explicit AnimatorController(std::string name_ = "AnimatorController") : name(std::move(name_)) {}

    std::string name;
    std::string GetName() const override { return name; }

    std::vector<AnimatorState> states;
    // The state an animator enters when enabled; empty means the first state.
    std::string defaultState;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;

    // Adds (or replaces) a state; returns it for adding channels. The reference is valid until the next
    // AddState.
    AnimatorState& AddState(std::string stateName, float length, std::string exitState = {},
                            bool loop = false);
    void AddParameter(std::string parameterName, AnimatorParameterType type, float defaultValue = 0.0f);
    void AddTransition(AnimatorTransition transition) { transitions.push_back(std::move(transition)); }

    // Index into states, or -1.
    int FindState(std::string_view stateName) const;
    // Index into parameters, or -1.
    int FindParameter(std::string_view parameterName) const;
    // Index of the default state, or -1 when there are no states (or the named default is missing: then 0).
    int DefaultStateIndex() const;
};

}  // namespace eng
