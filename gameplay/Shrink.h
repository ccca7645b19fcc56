#pragma once
// Shrinks a collected object to nothing and then deactivates it. Collected objects are kept (inactive) rather
// than destroyed, so the save game can find them again by their index in its arrays.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

class Shrink : public eng::Behaviour {
    ENG_COMPONENT(Shrink)
public:
    // Starts ShrinkCoroutine(timeToShrink) (seconds of scaled game time).
    void remove(float timeToShrink);
    // Scales the object linearly from its local scale now down to zero over timeToShrink, then sets the
    // scale to zero and deactivates the object.
    eng::Routine ShrinkCoroutine(float timeToShrink);

    // Shrinks `object` away through its Shrink component, adding one when it has none.
    static void Away(eng::GameObject& object, float timeToShrink);
};
