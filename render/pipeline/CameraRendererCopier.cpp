/*
 * Records a copy from one render target to another into the caller's buffer, by texture copy or by
 * a drawn triangle, as a static flag shared by all copiers decides. The drawn route leaves the
 * destination bound as render target, so the caller has to bind its own again before drawing on;
 * RequiresRenderTargetResetAfterCopy reports this.
 */
#include "render/pipeline/CameraRendererCopier.h"

#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"

namespace vantrel {

bool CameraRendererCopier::copyTextureSupported = true;

int CameraRendererCopier::sourceTextureID() {
    static const int id = eng::Shader::PropertyToID("_SourceTexture");
    return id;
}

void CameraRendererCopier::Copy(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
                                const eng::RenderTargetIdentifier& to, bool isDepth) const {
    if (copyTextureSupported) {
        buffer.CopyTexture(from, to);
    } else {
        CopyByDrawing(buffer, from, to, isDepth);
    }
}

void CameraRendererCopier::CopyByDrawing(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
                                         const eng::RenderTargetIdentifier& to, bool isDepth) const {
    if (!material) {
        eng::Log::Error("The camera renderer has no copy material; nothing is copied.");
        return;
    }
    buffer.SetGlobalTexture(sourceTextureID(), from);
    if (isDepth) {
        // For depth, the destination takes the depth slot and the colour slot gets a default
        // identifier. Load keeps the destination's existing pixels where the triangle does not
        // write.
        buffer.SetRenderTarget(eng::RenderTargetIdentifier(), to, eng::RenderBufferLoadAction::Load,
                               eng::RenderBufferStoreAction::Store);
    } else {
        buffer.SetRenderTarget(to, eng::RenderBufferLoadAction::Load, eng::RenderBufferStoreAction::Store);
    }
    if (camera) buffer.SetViewport(camera->pixelRect());
    buffer.DrawProcedural(eng::Matrix4x4::identity(), *material, isDepth ? 1 : 0,
                          eng::MeshTopology::Triangles, 3);
}

}  // namespace vantrel
