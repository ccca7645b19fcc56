#pragma once
// What gameplay tells the heads-up display: the tutorial hint panels it shows and hides by number, and the
// way-point arrow a camera shot holds still. Gameplay holds these interfaces only; the HUD (shell/)
// implements them, so the dependency runs one way, from shell to gameplay.

namespace eng {
class GameObject;
}

// The six tutorial hint panels, 0 movement, 1 plastic, 2 water cannon, 3 magnet, 4 snow cannon, 5 end boss.
class TutorialHints {
public:
    virtual ~TutorialHints() = default;
    virtual void EnableHint(int child) = 0;
    virtual void DisableHint(int child) = 0;
};

// The way-point arrow, found as a component of the camera rig's arrowManager object.
class WaypointArrowControl {
public:
    virtual ~WaypointArrowControl() = default;
    // The arrow's own object; null once it is destroyed.
    virtual eng::GameObject* ArrowObject() const = 0;
    // A camera shot, story or menu runs: the arrow is not switched on meanwhile.
    virtual void SetInTransition(bool inTransition) = 0;
};
