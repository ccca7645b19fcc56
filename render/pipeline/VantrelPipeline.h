#pragma once
// Entry point of the Vantrel pipeline for the program: builds the default pipeline asset (core shaders found
// by name, default snap and shadow settings, rendering-layer names validated), makes it the active asset and
// hooks the pipeline frame into the player loop's Render phase.
//
//   auto asset = vantrel::InstallPipeline();          // once, after the display exists
//   asset->renderSettings.colorPalette = ...;          // scene content fills in the rest
//   eng::FrameReport::Enable(path);                    // for --frame-report FILE
//   ...
//   vantrel::ShutdownPipeline();                       // at exit: disposes the pipeline, writes the report

#include <memory>

namespace vantrel {

class PixelArtRenderPipelineAsset;

// The default asset: "Hidden/Vantrel/Camera Renderer" and "Vantrel/Post FX Stack" (either may be missing
// until its shader file exists), default snap settings, default shadow settings.
std::shared_ptr<PixelArtRenderPipelineAsset> CreateDefaultPipelineAsset();

// Makes `asset` (or the default one) the active pipeline asset and installs the frame in the player loop.
// Calling it again replaces the asset. Returns the active asset.
std::shared_ptr<PixelArtRenderPipelineAsset> InstallPipeline(
    std::shared_ptr<PixelArtRenderPipelineAsset> asset = nullptr);

// Removes the frame from the loop, disposes the pipeline and writes a pending frame report.
void ShutdownPipeline();

}  // namespace vantrel
