#pragma once
// The default world's scene registry: every scene builder is registered under its scene's name.

#include <string>

namespace content {

// The scene the program opens when --scene is not given.
inline constexpr const char* kFirstScene = "Splash";

// Registers every scene builder with eng::SceneManager. Call once at start-up, before the first load.
void RegisterScenes();

}  // namespace content
