#pragma once
// A patch of oil on the shore. Once a water ball hits it (`hit`, set by the water cannon), it slides back
// into the sea along its own backward axis and the boat may pick it up.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

class landOilSlideScript : public eng::Behaviour {
    ENG_COMPONENT(landOilSlideScript)
public:
    // A water ball has struck the patch. It stays set: every frame from then on starts another MoveTimer.
    bool hit = false;
    // Water balls can still push the patch (true from the first frame until the first hit).
    bool canWash = false;
    // The boat may take the patch.
    bool canPickup = false;

    // Moves the patch by -forward * speed * frame time.
    void MoveOilCircle();
    // One frame's slide, the patch becomes collectable, and 2.5 s later speed *= frame time * 0.98 (which
    // brings the slide to rest within a few frames).
    eng::Routine MoveTimer();

    float currentSpeed() const { return speed; }

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    // Units per second along -forward; 1.5 from the first frame.
    float speed = 0.0f;
};
