/*
 * Builds the states, channels and parameters that an Animator plays, and looks them up by name.
 * Names act as keys: adding one that exists replaces the entry at its index, and new entries go to
 * the end, so existing indices stay put. Lookups are linear and return -1 when nothing matches.
 */
#include "engine/anim/AnimatorController.h"

namespace eng {

// Returns the state itself so that calls can be chained; channels are evaluated in the order they
// were added.
AnimatorState& AnimatorState::Channel(std::string channelPath, AnimatedProperty property,
                                      AnimationCurve curve) {
    AnimationChannel channel;
    channel.path = std::move(channelPath);
    channel.property = property;
    channel.curve = std::move(curve);
    channels.push_back(std::move(channel));
    return *this;
}

AnimatorState& AnimatorState::CustomChannel(std::string channelPath,
                                            std::function<void(GameObject&, float)> setter,
                                            AnimationCurve curve) {
    AnimationChannel channel;
    channel.path = std::move(channelPath);
    channel.property = AnimatedProperty::Custom;
    channel.setter = std::move(setter);
    channel.curve = std::move(curve);
    channels.push_back(std::move(channel));
    return *this;
}

// Replacing a state also drops its channels. The returned reference points into `states`, so it
// must not be used after a later AddState, which may move the vector's storage.
AnimatorState& AnimatorController::AddState(std::string stateName, float length, std::string exitState,
                                            bool loop) {
    AnimatorState state;
    state.name = std::move(stateName);
    state.length = length;
    state.exitState = std::move(exitState);
    state.loop = loop;
    const int existing = FindState(state.name);
    if (existing >= 0) {
        states[static_cast<std::size_t>(existing)] = std::move(state);
        return states[static_cast<std::size_t>(existing)];
    }
    states.push_back(std::move(state));
    return states.back();
}

void AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type,
                                      float defaultValue) {
    // Has to run before parameterName is moved from below.
    const int existing = FindParameter(parameterName);
    AnimatorParameter parameter{std::move(parameterName), type, defaultValue};
    if (existing >= 0) {
        parameters[static_cast<std::size_t>(existing)] = std::move(parameter);
    } else {
        parameters.push_back(std::move(parameter));
    }
}

int AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

// Falls back to the first state when defaultState is empty or unknown, so -1 means that there are
// no states at all.
int AnimatorController::DefaultStateIndex() const {
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    const int index = FindState(defaultState);
    return index >= 0 ? index : 0;
}

}  // namespace eng
