#pragma once
// The opening story's notifications and busy flag, which the scene coordinator listens to. The story's own
// sequence does not play in this build: nothing raises the events yet and the story never counts as busy.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

class SimpleStory : public eng::Behaviour {
    ENG_COMPONENT(SimpleStory)

public:
    static inline eng::Event<> OnSimpleStoryStarted;
    static inline eng::Event<> OnSimpleStoryEnded;
    static inline bool isBusyDoingSimpleStory = false;

    static bool IsBusyDoingSimpleStory() { return isBusyDoingSimpleStory; }
};
