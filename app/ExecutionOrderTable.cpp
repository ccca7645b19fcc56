#include "app/ExecutionOrderTable.h"

#include "engine/core/ExecutionOrder.h"

void RegisterExecutionOrder() {
    // The save manager's first frame loads the saved game on top of what the game scene set up in its own
    // first frame: the working oil grid must exist (or the load would be undone by a later re-instantiation),
    // the boat's first-frame speed must already be set (the load replays the speed upgrades on top of it),
    // and the menu settings must be in place for the loaded values to win. Everything else runs after it.
    eng::ExecutionOrder::Set("OilGridManager", -600);
    eng::ExecutionOrder::Set("BoatScript", -500);
    eng::ExecutionOrder::Set("UpgradeStation", -400);
    eng::ExecutionOrder::Set("UIManager", -300);
    eng::ExecutionOrder::Set("LevelManager", -200);
    eng::ExecutionOrder::Set("SaveManager", -100);
    // The pixel-perfect kit, after every other late update: the camera snaps and publishes its grid, the
    // snappers use it, and the container shows the camera's offset of this frame.
    eng::ExecutionOrder::Set("PP3DCamera", 100);
    eng::ExecutionOrder::Set("PP3DSnapper", 110);
    eng::ExecutionOrder::Set("PP3DViewportContainer", 120);
}
