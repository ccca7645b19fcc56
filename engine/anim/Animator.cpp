/*
 * Runs a single-layer state machine per animator and writes the current state's curves to
 * transforms or custom setters. Enabled animators sit in a shared registry, which one player-loop
 * callback walks each frame, calling Step on them. Step advances the normalised time, tries the
 * transitions, handles ends and exits, and then writes the channels. Runtime state belongs to the
 * controller recorded in initialisedFor_; when that differs from the assigned controller, the
 * setters, Play and Step initialise again first, while the const getters answer with declared
 * defaults.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// A chain of zero-length states that exit into each other must not spin for ever within one step.
constexpr int kMaxStateChangesPerStep = 16;

// Holds plain pointers and owns nothing, so an animator has to take itself out before it dies;
// OnDisable and the destructor both do so.
std::vector<Animator*>& Registry() {
    static std::vector<Animator*> animators;
    return animators;
}

// Zero means that no callback is installed.
int& LoopToken() {
    static int token = 0;
    return token;
}

const char* ParameterTypeName(AnimatorParameterType type) {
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
    return "?";
}

std::string ObjectName(const Component& c) {
    return c.gameObject() ? c.gameObject()->name : std::string("?");
}

}  // namespace

// Copies the settings only. The clone shares the controller but starts with no state, no parameter
// values and registered_ false, so it initialises and registers on its own.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      runtimeAnimatorController(other.runtimeAnimatorController),
      speed(other.speed),
      updateMode(other.updateMode),
      keepAnimatorStateOnDisable(other.keepAnimatorStateOnDisable) {}

// Covers an animator destroyed while still registered; otherwise the loop would step a dangling
// pointer.
Animator::~Animator() {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Rebuilds params_ in the order of the controller's parameters, so one index serves both lists.
// The controller is recorded even when it is null, and stateIndex_ then stays -1, which makes Step
// do nothing.
void Animator::Initialise() {
    const AnimatorController* controller = runtimeAnimatorController.get();
    initialisedFor_ = controller;
    params_.clear();
    lastEuler_.clear();
    stateIndex_ = -1;
    normalizedTime_ = 0.0f;
    endRaised_ = false;
    if (!controller) return;
    for (const auto& p : controller->parameters) {
        if (p.type == AnimatorParameterType::Int) {
            // Int parameters are stored as whole floats: a default of 2.6 becomes 3.
            params_.push_back(std::nearbyint(p.defaultValue));
        } else if (p.type == AnimatorParameterType::Float) {
            params_.push_back(p.defaultValue);
        } else {
            params_.push_back(p.defaultValue != 0.0f ? 1.0f : 0.0f);
        }
    }
    stateIndex_ = controller->DefaultStateIndex();
}

// Clearing endRaised_ starts a new pass, so entering the same state again lets its end be raised
// again.
void Animator::EnterState(int index, float normalizedTime) {
    stateIndex_ = index;
    normalizedTime_ = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    endRaised_ = false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Log::Warning(fmt::format("Animator.Play: layer {} does not exist on \"{}\" (only layer 0)", layer,
                                 ObjectName(*this)),
                     gameObject());
        return;
    }
    if (!runtimeAnimatorController) {
        Log::Warning(fmt::format("Animator.Play: \"{}\" has no controller to play \"{}\"", ObjectName(*this),
                                 stateName),
                     gameObject());
        return;
    }
    // Has to come before the jump: otherwise the next Step would find the controller mismatch,
    // initialise, and throw the requested state away.
    if (initialisedFor_ != runtimeAnimatorController.get()) Initialise();
    const int index = runtimeAnimatorController->FindState(stateName);
    if (index < 0) {
        Log::Warning(fmt::format("Animator.Play: state \"{}\" could not be found on \"{}\"", stateName,
                                 ObjectName(*this)),
                     gameObject());
        return;
    }
    EnterState(index, normalizedTime);
}

// The numeric flag accepts Float and Int, the boolean flag Bool and Trigger. The index fits the
// controller's list at once, but params_ only after Initialise has run for that controller, so
// callers check that themselves.
int Animator::ParameterIndex(std::string_view parameter, bool numeric, bool boolean, const char* what) const {
    const AnimatorController* controller = runtimeAnimatorController.get();
    const int index = controller ? controller->FindParameter(parameter) : -1;
    if (index >= 0) {
        const AnimatorParameterType type = controller->parameters[static_cast<std::size_t>(index)].type;
        const bool isNumeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        if ((numeric && isNumeric) || (boolean && !isNumeric)) return index;
        Log::Warning(fmt::format("Animator.{}: parameter \"{}\" of \"{}\" is a {}", what, parameter,
                                 ObjectName(*this), ParameterTypeName(type)),
                     gameObject());
        return -1;
    }
    Log::Warning(fmt::format("Animator.{}: parameter \"{}\" does not exist on \"{}\"", what, parameter,
                             ObjectName(*this)),
                 gameObject());
    return -1;
}

void Animator::SetFloat(std::string_view parameter, float value) {
    if (runtimeAnimatorController && initialisedFor_ != runtimeAnimatorController.get()) Initialise();
    const int i = ParameterIndex(parameter, true, false, "SetFloat");
    if (i < 0) return;
    const bool isInt =
        runtimeAnimatorController->parameters[static_cast<std::size_t>(i)].type == AnimatorParameterType::Int;
    // Keeps Int parameters whole even when they are set through SetFloat: 1.8 is stored as 2.
    params_[static_cast<std::size_t>(i)] = isInt ? std::nearbyint(value) : value;
}

float Animator::GetFloat(std::string_view parameter) const {
    const int i = ParameterIndex(parameter, true, false, "GetFloat");
    if (i < 0) return 0.0f;
    // A const getter cannot initialise, and params_ may still be empty or belong to an earlier
    // controller, so the declared default answers instead.
    if (initialisedFor_ != runtimeAnimatorController.get()) {
        return runtimeAnimatorController->parameters[static_cast<std::size_t>(i)].defaultValue;
    }
    return params_[static_cast<std::size_t>(i)];
}

void Animator::SetInteger(std::string_view parameter, int value) {
    SetFloat(parameter, static_cast<float>(value));
}

int Animator::GetInteger(std::string_view parameter) const {
    return static_cast<int>(std::nearbyint(GetFloat(parameter)));
}

void Animator::SetBool(std::string_view parameter, bool value) {
    if (runtimeAnimatorController && initialisedFor_ != runtimeAnimatorController.get()) Initialise();
    const int i = ParameterIndex(parameter, false, true, "SetBool");
    if (i >= 0) params_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view parameter) const {
    const int i = ParameterIndex(parameter, false, true, "GetBool");
    if (i < 0) return false;
    if (initialisedFor_ != runtimeAnimatorController.get()) {
        return runtimeAnimatorController->parameters[static_cast<std::size_t>(i)].defaultValue != 0.0f;
    }
    return params_[static_cast<std::size_t>(i)] != 0.0f;
}

void Animator::SetTrigger(std::string_view parameter) {
    // A trigger is stored like a bool; the difference is that TryTransitions sets it back to 0
    // when a transition uses it.
    SetBool(parameter, true);
}

void Animator::ResetTrigger(std::string_view parameter) {
    SetBool(parameter, false);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    AnimatorStateInfo info;
    if (layerIndex != 0) {
        Log::Error(
            fmt::format("Animator.GetCurrentAnimatorStateInfo: layer index {} is out of range on \"{}\"",
                        layerIndex, ObjectName(*this)),
            gameObject());
        return info;
    }
    const AnimatorController* controller = runtimeAnimatorController.get();
    if (!controller) return info;
    // Until the animator is initialised for this controller, the answer describes where it would
    // start: the default state at time 0.
    const bool live = initialisedFor_ == controller;
    const int index = live ? stateIndex_ : controller->DefaultStateIndex();
    if (index < 0 || index >= static_cast<int>(controller->states.size())) return info;
    const AnimatorState& state = controller->states[static_cast<std::size_t>(index)];
    info.name = state.name;
    info.normalizedTime = live ? normalizedTime_ : 0.0f;
    info.length = state.length;
    // EffectiveSpeed leaves out the animator's own speed, so it is multiplied in here: a state
    // speed of 2 on an animator at 1.5 reports 3.
    info.speed = (live ? EffectiveSpeed(state) : std::max(state.speed, 0.0f)) * std::max(speed, 0.0f);
    info.loop = state.loop;
    return info;
}

// Multiplies the state's speed by its speed parameter, each held at 0 or above: 2 with a parameter
// of 0.5 gives 1. A parameter name that is not found leaves the state's speed alone, and a result
// that is not finite counts as 0, which stops the state.
float Animator::EffectiveSpeed(const AnimatorState& state) const {
    float s = std::max(state.speed, 0.0f);
    if (!state.speedParameter.empty() && runtimeAnimatorController) {
        const int i = runtimeAnimatorController->FindParameter(state.speedParameter);
        if (i >= 0 && static_cast<std::size_t>(i) < params_.size())
            s *= std::max(params_[static_cast<std::size_t>(i)], 0.0f);
    }
    return std::isfinite(s) ? s : 0.0f;
}

bool Animator::ConditionHolds(const AnimatorCondition& condition) const {
    const int i = runtimeAnimatorController->FindParameter(condition.parameter);
    // An unknown parameter makes the condition fail, so it blocks its transition instead of
    // letting it through.
    if (i < 0 || static_cast<std::size_t>(i) >= params_.size()) return false;
    const float value = params_[static_cast<std::size_t>(i)];
    switch (condition.mode) {
        case AnimatorConditionMode::If:
            return value != 0.0f;
        case AnimatorConditionMode::IfNot:
            return value == 0.0f;
        case AnimatorConditionMode::Greater:
            return value > condition.threshold;
        case AnimatorConditionMode::Less:
            return value < condition.threshold;
        case AnimatorConditionMode::Equals:
            // Both sides are rounded, so a Float value of 2.4 equals a threshold of 2.
            return std::nearbyint(value) == std::nearbyint(condition.threshold);
    }
    return false;
}

// Takes the first transition in list order that applies, and at most one per call. An empty `from`
// matches any state, but such a transition must have conditions and lead elsewhere, or it would
// restart its target at every step. One with a named `from` and no conditions fires at the first
// step in that state, since all_of is true for an empty list.
bool Animator::TryTransitions() {
    const AnimatorController& controller = *runtimeAnimatorController;
    const std::string& current = controller.states[static_cast<std::size_t>(stateIndex_)].name;
    for (const auto& transition : controller.transitions) {
        const bool fromAny = transition.from.empty();
        if (fromAny ? (transition.to == current || transition.conditions.empty())
                    : transition.from != current)
            continue;
        const bool holds = std::all_of(transition.conditions.begin(), transition.conditions.end(),
                                       [&](const AnimatorCondition& c) { return ConditionHolds(c); });
        if (!holds) continue;
        const int target = controller.FindState(transition.to);
        // Checked before any trigger is cleared, so a transition to an unknown state leaves its
        // triggers for a later one.
        if (target < 0) continue;
        // Triggers are used up by the transition that reads them.
        for (const auto& c : transition.conditions) {
            const int p = controller.FindParameter(c.parameter);
            if (p >= 0 &&
                controller.parameters[static_cast<std::size_t>(p)].type == AnimatorParameterType::Trigger) {
                params_[static_cast<std::size_t>(p)] = 0.0f;
            }
        }
        EnterState(target, 0.0f);
        return true;
    }
    return false;
}

// Works in two passes: the first gathers values per transform, the second writes each animated
// position, scale or rotation once. Components without a channel keep their present value, and
// when two channels drive the same component the later one wins. Custom setters run during the
// first pass, so they see the transforms before this call's writes.
void Animator::WriteChannels(const AnimatorState& state, float seconds) {
    struct Pending {
        Transform* target = nullptr;
        bool position[3] = {false, false, false};
        bool euler[3] = {false, false, false};
        bool scale[3] = {false, false, false};
        Vector3 p, e, s;
    };
    std::vector<Pending> pending;
    Transform* self = transform();
    if (!self) return;
    for (const auto& channel : state.channels) {
        // An empty path means the animator's own object; a path that finds nothing skips its
        // channel.
        Transform* target = channel.path.empty() ? self : self->Find(channel.path);
        if (!target) continue;
        const float value = channel.curve.Evaluate(seconds);
        if (channel.property == AnimatedProperty::Custom) {
            if (channel.setter) channel.setter(*target->gameObject(), value);
            continue;
        }
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& x) { return x.target == target; });
        if (it == pending.end()) {
            Pending fresh;
            fresh.target = target;
            pending.push_back(fresh);
            it = pending.end() - 1;
        }
        // Relies on the numeric order of AnimatedProperty: 0 to 2 are position, 3 to 5 Euler
        // angles, and the rest scale, so 7 lands in scale[1]. Reordering the enum would send
        // values to the wrong place.
        const int k = static_cast<int>(channel.property);
        if (k <= 2) {
            it->position[k] = true;
            it->p[k] = value;
        } else if (k <= 5) {
            it->euler[k - 3] = true;
            it->e[k - 3] = value;
        } else {
            it->scale[k - 6] = true;
            it->s[k - 6] = value;
        }
    }
    for (auto& w : pending) {
        Transform& t = *w.target;
        if (w.position[0] || w.position[1] || w.position[2]) {
            Vector3 p = t.localPosition();
            for (int i = 0; i < 3; ++i) {
                if (w.position[i]) p[i] = w.p[i];
            }
            t.SetLocalPosition(p);
        }
        if (w.scale[0] || w.scale[1] || w.scale[2]) {
            Vector3 s = t.localScale();
            for (int i = 0; i < 3; ++i) {
                if (w.scale[i]) s[i] = w.s[i];
            }
            t.SetLocalScale(s);
        }
        if (w.euler[0] || w.euler[1] || w.euler[2]) {
            const int id = t.GetInstanceID();
            // One rotation has many Euler triples, and a triple read back may differ from the one
            // written, so replacing a single angle in it could turn the object wrongly. The
            // remembered triple is used as long as it still yields the current rotation; if
            // something else has turned the transform, the angles are read afresh.
            auto last = lastEuler_.find(id);
            Vector3 e = (last != lastEuler_.end() && Quaternion::Euler(last->second) == t.localRotation())
                            ? last->second
                            : t.localEulerAngles();
            for (int i = 0; i < 3; ++i) {
                if (w.euler[i]) e[i] = w.e[i];
            }
            t.SetLocalEulerAngles(e);
            lastEuler_[id] = e;
        }
    }
}

void Animator::Step(float deltaTime) {
    if (!runtimeAnimatorController) return;
    // Holding a reference also keeps `controller` and the states taken from it valid until the
    // step ends.
    const std::shared_ptr<AnimatorController> keep = runtimeAnimatorController;  // handlers may swap it
    if (initialisedFor_ != keep.get()) Initialise();
    if (stateIndex_ < 0) return;
    const AnimatorController& controller = *keep;

    // 1. Advance the current state.
    const float advance =
        (std::isfinite(deltaTime) ? std::max(deltaTime, 0.0f) : 0.0f) * std::max(speed, 0.0f);
    {
        const AnimatorState& state = controller.states[static_cast<std::size_t>(stateIndex_)];
        if (state.length > 0.0f) {
            // Half a second at speed 2 in a state of 4 seconds adds 0.25.
            normalizedTime_ += advance * EffectiveSpeed(state) / state.length;
        } else {
            // A state without length counts as finished at once, so step 3 can leave it within
            // this same step.
            normalizedTime_ = std::max(normalizedTime_, 1.0f);
        }
    }

    // 2. A transition whose conditions hold wins over the state's own end.
    TryTransitions();

    // 3. Ends and exits.
    for (int changes = 0; changes < kMaxStateChangesPerStep; ++changes) {
        const AnimatorState& state = controller.states[static_cast<std::size_t>(stateIndex_)];
        if (state.loop || normalizedTime_ < 1.0f) break;
        if (!endRaised_) {
            // Set before the event: Play clears it through EnterState, so the check below notices
            // a handler that played even the same state at the same time.
            endRaised_ = true;
            // Shows the exact last frame before handlers run, even when the step overshot the end
            // or the state is left right after.
            WriteChannels(state, std::max(state.length, 0.0f));
            const int before = stateIndex_;
            const float beforeTime = normalizedTime_;
            stateEnded.Raise(state.name);
            // The state index may no longer fit the controller held here, so the new one waits for
            // the next step.
            if (runtimeAnimatorController != keep) return;
            if (stateIndex_ != before || normalizedTime_ != beforeTime || !endRaised_)
                continue;  // a handler played
        }
        // Without an exit state the animator stays on the last frame, and endRaised_ keeps the
        // event from repeating.
        if (state.exitState.empty()) break;
        const int next = controller.FindState(state.exitState);
        if (next < 0) break;
        const AnimatorState& nextState = controller.states[static_cast<std::size_t>(next)];
        const float speedHere = EffectiveSpeed(state);
        // Carries the time past the end into the next state. At 1.25 in a 2-second state at speed
        // 1, 0.5 seconds are left over; a 4-second state at speed 2 then starts at 0.25. The
        // animator's own speed is already part of the excess.
        const float excessSeconds = speedHere > 0.0f && state.length > 0.0f
                                        ? (normalizedTime_ - 1.0f) * state.length / speedHere
                                        : 0.0f;
        const float nextTime =
            nextState.length > 0.0f ? excessSeconds * EffectiveSpeed(nextState) / nextState.length : 0.0f;
        EnterState(next, nextTime);
        // Starts a state without length at its end, so the next round of the loop raises its end
        // and follows its exit.
        if (nextState.length <= 0.0f) normalizedTime_ = 1.0f;
    }

    // 4. Write the current state's values.
    const AnimatorState& state = controller.states[static_cast<std::size_t>(stateIndex_)];
    float seconds = 0.0f;
    if (state.length > 0.0f) {
        // A loop at 2.25 passes samples 0.25, while a state that does not loop stays at 1 and
        // holds its last frame.
        const float t = state.loop ? normalizedTime_ - std::floor(normalizedTime_)
                                   : std::clamp(normalizedTime_, 0.0f, 1.0f);
        seconds = t * state.length;
    }
    WriteChannels(state, seconds);
}

void Animator::Awake() {
    // The check keeps a state or parameter set before Awake.
    if (runtimeAnimatorController && initialisedFor_ != runtimeAnimatorController.get()) Initialise();
}

void Animator::OnEnable() {
    // Resets only after an earlier OnDisable, so the first enable keeps what was set before it.
    if (resetOnEnable_ && !keepAnimatorStateOnDisable) Initialise();
    resetOnEnable_ = false;
    // Prevents a second entry, which would step the animator twice per frame.
    if (!registered_) {
        registered_ = true;
        Registry().push_back(this);
    }
}

void Animator::OnDisable() {
    auto& list = Registry();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    registered_ = false;
    // The reset waits for the next enable, so the last state can still be queried while disabled.
    resetOnEnable_ = true;
}

const std::vector<Animator*>& Animator::registered() {
    return Registry();
}

void Animator::Install() {
    // Removes the earlier callback first, so installing twice does not step animators twice.
    Uninstall();
    LoopToken() = PlayerLoop::AddCallback(
        LoopPhase::PostLateUpdate,
        [] {
            const std::vector<Animator*> snapshot = Registry();  // steps may enable or disable animators
            for (Animator* a : snapshot) {
                // An earlier step this frame may have disabled this one while the snapshot still
                // lists it. Animators enabled during the walk get their first step next frame.
                if (!a->registered_) continue;
                const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                                   : Time::deltaTime();
                RunGuarded("Animator", a->gameObject(), [&] { a->Step(dt); });
            }
        },
        10);
}

void Animator::Uninstall() {
    if (LoopToken() != 0) PlayerLoop::RemoveCallback(LoopToken());
    LoopToken() = 0;
}

void Animator::Fields(FieldVisitor& v) {
    v.Field("runtimeAnimatorController", runtimeAnimatorController);
    v.Field("speed", speed);
    v.Field("updateMode", updateMode);
    v.Field("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
    // Asking the query rather than the members gives the default state for an animator not yet
    // initialised.
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo(0);
    v.Value("state", info.name);
    v.Value("normalizedTime", info.normalizedTime);
}

}  // namespace eng
