/*
 * Caches the lookup result, null included, in a function-local static on first use.
 */
#include "render/pipeline/ShaderKeywords.h"

#include "engine/gfx/Shader.h"

namespace vantrel {

const std::shared_ptr<eng::Shader>& ShaderKeywords::Lit::shader() {
    static const std::shared_ptr<eng::Shader> lit = eng::Shader::Find("Vantrel/Lit");
    return lit;
}

}  // namespace vantrel
