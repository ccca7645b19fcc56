/*
 * Gives every rendering layer a name and an indexed label, and builds the pipeline that renders
 * with this asset.
 */
#include "render/pipeline/PixelArtRenderPipelineAsset.h"

#include "render/pipeline/PixelArtRenderPipeline.h"

#include <fmt/format.h>

namespace vantrel {

PixelArtRenderPipelineAsset::PixelArtRenderPipelineAsset()
    : renderingLayerNames(RenderingLayerCount), _prefixedRenderingLayerNames(RenderingLayerCount) {
    name = "Vantrel Render Pipeline Asset";
}

void PixelArtRenderPipelineAsset::ValidateRenderingLayerNames() {
    if (renderingLayerNames.size() != static_cast<std::size_t>(RenderingLayerCount)) {
        // Names past the 31st are dropped; added slots start empty and get their default below.
        renderingLayerNames.resize(RenderingLayerCount);
    }
    if (_prefixedRenderingLayerNames.size() != static_cast<std::size_t>(RenderingLayerCount)) {
        _prefixedRenderingLayerNames.resize(RenderingLayerCount);
    }
    for (int i = 0; i < RenderingLayerCount; ++i) {
        std::string& layerName = renderingLayerNames[static_cast<std::size_t>(i)];
        // Names count from 1 but labels from 0: an empty slot 0 becomes "Layer 1", labelled "0:
        // Layer 1".
        if (layerName.empty()) layerName = fmt::format("Layer {}", i + 1);
        _prefixedRenderingLayerNames[static_cast<std::size_t>(i)] = fmt::format("{}: {}", i, layerName);
    }
}

std::unique_ptr<eng::RenderPipeline> PixelArtRenderPipelineAsset::CreatePipeline() {
    // The constructor reads the core shaders once, so set them first; renderSettings is read again
    // for each rendered camera.
    return std::make_unique<PixelArtRenderPipeline>(this);
}

}  // namespace vantrel
