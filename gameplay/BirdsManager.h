#pragma once
// Flies groups of birds past the camera in turn: after 30 s, one group at a time shows for 20 s, then 45 to
// 60 s pass before the next, and two flights in a row never use the same group when there is a choice.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

#include <vector>

class BirdsManager : public eng::Behaviour {
    ENG_COMPONENT(BirdsManager)
public:
    // Seconds of game time.
    static constexpr float kFirstFlightDelay = 30.0f;
    static constexpr float kFlightSeconds = 20.0f;
    static constexpr float kPauseMin = 45.0f;
    static constexpr float kPauseMax = 60.0f;
    // Where a flight starts: the main camera's lower left corner, this far behind it.
    static constexpr float kStartDepth = -10.0f;

    BirdsManager() = default;
    BirdsManager(const BirdsManager& other) = default;

    // ---- fields, in declared order ----
    std::vector<eng::Ref<eng::GameObject>> birdGroups;
    int selectedBirdGroup = 0;
    int previousGroup = 0;
    eng::Ref<eng::GameObject> cameraMount;

    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

    eng::Routine Flights();
    // Picks the next flight's group; -1 when there are no groups. With one group it is used every time.
    int PickGroup();
};
