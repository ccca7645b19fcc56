#pragma once
// "DevShortcuts": the default world with the developer start screen, the older upgrade shop and the dot
// grid. The world waits until the start button (or Enter) starts it, or a shortcut button (or 4 to 8) drops
// the boat at the door of that area; U opens and closes the older shop, whose buttons (or 1, 2 and 3) buy its
// collector, tank and speed upgrades and sell its oil (I).

namespace eng {
class Scene;
}

namespace content {

inline constexpr const char* kDevShortcutsScene = "DevShortcuts";

void BuildDevShortcutsScene(eng::Scene& scene);

}  // namespace content
