#pragma once
// The renderer-list description shared by the passes that draw visible renderers by pass tag: all layers,
// the rendering-layer mask of the camera, no override material, the given sorting and queue range.

#include "engine/gfx/graph/RendererList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

inline eng::RendererListDesc MakeRendererListDesc(const std::vector<std::string>& tags,
                                                  const eng::CullingResults& culling,
                                                  const eng::Camera& camera, int renderingLayerMask,
                                                  bool transparent) {
    eng::RendererListDesc desc(tags, culling, &camera);
    desc.sortingCriteria =
        transparent ? eng::SortingCriteria::CommonTransparent : eng::SortingCriteria::CommonOpaque;
    desc.renderQueueRange =
        transparent ? eng::RenderQueueRange::transparent() : eng::RenderQueueRange::opaque();
    desc.renderingLayerMask = static_cast<uint32_t>(renderingLayerMask);
    desc.rendererConfiguration = eng::PerObjectData::None;
    return desc;
}

}  // namespace vantrel
