#pragma once
// Copies between camera textures: a direct texture copy where the device has one, or a draw of one
// full-screen triangle through the copy material (pass 0 colour, pass 1 depth) into the destination with the
// viewport set to the camera's pixel rectangle.

#include "engine/gfx/graph/RenderGraphTypes.h"

#include <memory>

namespace eng {
class Camera;
class CommandBuffer;
class Material;
}  // namespace eng

namespace vantrel {

class CameraRendererCopier {
public:
    CameraRendererCopier() = default;
    CameraRendererCopier(std::shared_ptr<eng::Material> material_, eng::Camera* camera_)
        : material(std::move(material_)), camera(camera_) {}

    // "_SourceTexture".
    static int sourceTextureID();
    // The device copies textures directly (glCopyImageSubData); tests may switch it off to force drawing.
    static bool copyTextureSupported;
    static bool RequiresRenderTargetResetAfterCopy() { return !copyTextureSupported; }

    eng::Camera* Camera() const { return camera; }

    void Copy(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
              const eng::RenderTargetIdentifier& to, bool isDepth) const;
    void CopyByDrawing(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
                       const eng::RenderTargetIdentifier& to, bool isDepth) const;

    std::shared_ptr<eng::Material> material;
    eng::Camera* camera = nullptr;
};

}  // namespace vantrel
