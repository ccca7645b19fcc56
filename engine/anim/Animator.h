#pragma once
// Animator: plays the states of an AnimatorController on its game object. It is in exactly one state at a
// time (layer 0 is the only layer); Play(name) jumps to a state at once, a non-looping state that ends moves
// to its exit state, and transitions fire on parameter conditions. Each step writes the current state's
// channels at the state's time. Enabled animators on active objects register themselves;
// Animator::Install() steps them in the player loop's PostLateUpdate phase (after every LateUpdate and
// after the tweens), by scaled game time unless updateMode says otherwise.
//
// Disabling the animator or deactivating its object, unless keepAnimatorStateOnDisable is set, sends it back
// to the default state with default parameters the next time it is enabled.

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// The current state of one animator layer, as a value.
struct AnimatorStateInfo {
    // The state's name ("" when the animator has no controller or no states).
    std::string name;
    // Time in the state divided by its length: 0 at the start, 1 at the end of one pass; keeps growing past 1
    // (loops count whole passes, a held last frame keeps counting).
    float normalizedTime = 0.0f;
    // Seconds of one pass at speed 1.
    float length = 0.0f;
    // The state's speed times the animator's speed (and the speed parameter when there is one).
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

enum class AnimatorUpdateMode {
    Normal,        // scaled game time
    UnscaledTime,  // real frame time
};

class Animator : public Behaviour {
    ENG_COMPONENT(Animator)

    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    // Multiplies every state's speed; 0 freezes the animator, negative values count as 0.
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    // Raised with the state's name when a non-looping state reaches its end (once per pass), before the
    // animator moves on to the exit state. Handlers are not copied to clones.
    Event<const std::string&> stateEnded;

    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    bool hasController() const { return runtimeAnimatorController != nullptr; }

    // Jumps to the state at normalizedTime (0: its start) at once, even when already in it; the values are
    // written at the next step. layer -1 and 0 mean the only layer; other layers, and unknown states, log a
    // warning and change nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);

    // Parameters. A name the controller does not declare (or of another type) logs a warning and is ignored;
    // getters then return 0 / false.
    void SetFloat(std::string_view parameter, float value);
    float GetFloat(std::string_view parameter) const;
    void SetInteger(std::string_view parameter, int value);
    int GetInteger(std::string_view parameter) const;
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;
    // Sets a trigger until a transition uses it.
    void SetTrigger(std::string_view parameter);
    void ResetTrigger(std::string_view parameter);

    // Layer 0 only; another layer logs an error and answers an empty info.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    int layerCount() const { return 1; }

    // One step of `deltaTime` seconds (already chosen from scaled or real time): advances the state by
    // deltaTime × speeds / length, takes any transition or exit, and writes the current state's channels.
    void Step(float deltaTime);

    // Registers the per-frame step (PostLateUpdate, order 10, after the tweens).
    static void Install();
    static void Uninstall();
    static const std::vector<Animator*>& registered();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    void Initialise();
    void EnterState(int index, float normalizedTime);
    float EffectiveSpeed(const AnimatorState& state) const;
    bool TryTransitions();
    bool ConditionHolds(const AnimatorCondition& condition) const;
    void WriteChannels(const AnimatorState& state, float seconds);
    // Index into params_ for a declared parameter of one of the accepted types, or -1 (warning logged).
    int ParameterIndex(std::string_view parameter, bool numeric, bool boolean, const char* what) const;

    const AnimatorController* initialisedFor_ = nullptr;
    int stateIndex_ = -1;
    float normalizedTime_ = 0.0f;
    bool endRaised_ = false;
    bool resetOnEnable_ = false;
    // One value per controller parameter (triggers and bools as 0/1).
    std::vector<float> params_;
    // The Euler angles last written per animated transform (by instance id), so components animated apart
    // are combined with the same Euler triple rather than one read back from the rotation.
    std::unordered_map<int, Vector3> lastEuler_;
    bool registered_ = false;
};

}  // namespace eng
