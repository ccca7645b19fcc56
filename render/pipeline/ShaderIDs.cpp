/*
 * Fills the id table by expanding each property list with an assigning macro, then adds the three
 * hand-written fields.
 */
#include "render/pipeline/ShaderIDs.h"

#include "engine/gfx/Shader.h"

namespace vantrel {

const ShaderIDs& ShaderIDs::Get() {
    // The lambda runs inside the static's initialiser, so the table is complete before a caller
    // sees it and stays const afterwards.
    static const ShaderIDs ids = [] {
        ShaderIDs t{};
#define VANTREL_SET_ID(member, text) t.member = eng::Shader::PropertyToID(text);
        VANTREL_SHADER_IDS(VANTREL_SET_ID)
#undef VANTREL_SET_ID
#define VANTREL_SET_ID(member, text) t.skybox.member = eng::Shader::PropertyToID(text);
        VANTREL_SHADER_IDS_SKYBOX(VANTREL_SET_ID)
#undef VANTREL_SET_ID
#define VANTREL_SET_ID(member, text) t.water.member = eng::Shader::PropertyToID(text);
        VANTREL_SHADER_IDS_WATER(VANTREL_SET_ID)
#undef VANTREL_SET_ID
        t.lit.Dither = eng::Shader::PropertyToID("_Dither");
        t.debug.GizmoAlpha = eng::Shader::PropertyToID("_GizmoAlpha");
        t.debug.GizmoZTest = eng::Shader::PropertyToID("_GizmoZTest");
        return t;
    }();
    return ids;
}

}  // namespace vantrel
