#pragma once
// Behaviour: a component with an enabled flag and the per-frame, physics, contact and application callbacks.
// Game classes derive from it and override only the callbacks they use. It also owns timed sequences
// (routines) and invokes by name.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Defined by engine/physics.
class Collider;
class Collision;

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Calls OnEnable / OnDisable when the object is active in the hierarchy (and the component is awake).
    void SetEnabled(bool value);
    bool IsEnabled() const override { return enabled_; }

    // Per-frame and physics-step callbacks; run only while active and enabled, and after Start.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Contact callbacks (sent by engine/physics to every behaviour on the object).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnCollisionStay(Collision& /*collision*/) {}
    virtual void OnCollisionExit(Collision& /*collision*/) {}
    // Application notifications, sent to every active behaviour.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // The transform's parent (or an ancestor's) changed.
    virtual void OnTransformParentChanged() {}

    // Timed sequences. StartRoutine runs the routine at once up to its first wait; this behaviour owns it
    // afterwards: deactivating or destroying this behaviour's object stops it (the running step goes on to
    // its next wait). Starting on an inactive object logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    // Starts the routine that FindRoutine(name) returns; an unknown name logs an error.
    RoutineHandle StartRoutine(std::string_view name);
    void StopRoutine(const RoutineHandle& handle);
    // Stops every routine that was started by this name on this behaviour.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Invokes by name, in scaled game time. Due invokes run after every Update; a repeat rate shorter than
    // the frame catches up (several calls in one frame). The forms without `method` look the name up through
    // FindMethod; an unknown name logs one error and schedules nothing. Invokes are dropped when this
    // behaviour is destroyed; deactivation and disabling do not cancel them.
    void Invoke(std::string name, float delaySeconds);
    void Invoke(std::string name, float delaySeconds, std::function<void()> method);
    void InvokeRepeating(std::string name, float delaySeconds, float repeatRateSeconds);
    void InvokeRepeating(std::string name, float delaySeconds, float repeatRateSeconds,
                         std::function<void()> method);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;
    // How many invokes of this name are pending (a repeating one counts once).
    int PendingInvokeCount(std::string_view name) const;

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

    // The methods and routines callable by name. Override as
    //   if (name == "ResetInOil") return [this] { ResetInOil(); };  return Base::FindMethod(name);
    // Returning an empty function means "no such method".
    virtual std::function<void()> FindMethod(std::string_view name);
    virtual std::function<Routine()> FindRoutine(std::string_view name);

private:
    friend struct ObjectAccess;
    bool enabled_ = true;
};

}  // namespace eng
