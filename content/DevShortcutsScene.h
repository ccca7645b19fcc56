#pragma once
// "DevShortcuts": the default world with the developer start screen, the older upgrade shop and the dot
// grid. The world waits until Enter starts it, or 4 to 8 drops the boat into that area; U opens and closes
// the older shop, 1, 2 and 3 buy its collector, tank and speed upgrades, and I sells its oil.

namespace eng {
class Scene;
}

namespace content {

inline constexpr const char* kDevShortcutsScene = "DevShortcuts";

void BuildDevShortcutsScene(eng::Scene& scene);

}  // namespace content
