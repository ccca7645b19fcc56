#pragma once
// The only component of the transit scene "SceneSwap", which a new game or an area skip loads: it frees
// the assets nothing uses any more, resets the upgrade levels and costs, and loads the game scene afresh.

#include "engine/core/Behaviour.h"

class SceneSwap : public eng::Behaviour {
    ENG_COMPONENT(SceneSwap)

public:
    static constexpr const char* kSceneName = "SceneSwap";

    // The upgrade levels back to -1 (none bought) and their costs back to 20.
    static void ResetUpgradeStatics();

    void Start() override;

private:
    eng::Routine Swap();
};
