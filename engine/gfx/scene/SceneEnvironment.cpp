/*
 * Holds the one shared sky slot, null until a caller assigns it.
 */
#include "engine/gfx/scene/SceneEnvironment.h"

namespace eng {

std::shared_ptr<Material>& SceneEnvironment::skybox() {
    static std::shared_ptr<Material> material;
    return material;
}

}  // namespace eng
