#pragma once
// The default world's look for the pixel-art pipeline: its colour palette and its procedural sky.

namespace vantrel {
class PixelArtRenderPipelineAsset;
}  // namespace vantrel

namespace content {

// Gives the pipeline asset the game's palette (ramps of the world's colours) and the procedural sky (mesh and
// material, also set as the scene environment's sky).
void ConfigurePipelineLook(vantrel::PixelArtRenderPipelineAsset& asset);

}  // namespace content
