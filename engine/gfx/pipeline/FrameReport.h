#pragma once
// The frame report (--frame-report FILE): for the last rendered frame, per camera, the passes its render
// graph executed (and skipped), the draws and triangles it sent to the GPU, the graph textures with name,
// size and format, the enabled global keywords and the global shader properties, as JSON:
//   {"frame": N, "cameras": [{"name": "Main Camera", "passes": [{"name": "Setup", "skipped": false}, …],
//     "samples": ["Directional Shadows", …], "draws": 62, "triangles": 23000, "targetSwitches": 9,
//     "copies": 1,
//     "textures": [{"name": "Color Buffer", "width": 322, "height": 182, "format": "RGBA16F"}, …],
//     "keywords": ["_OPAQUE_TEXTURE", …], "globals": {"_CameraBufferSize": [0.0031, 0.0055, 322, 182], …}}]}
// "samples" are the profiling samples that the camera's command buffers opened, in order. Globals print as
// numbers, arrays of 4 (vectors, colours), arrays of 16 (matrices, column-major), arrays of
// those (arrays), and textures by name (null when unset).

#include <nlohmann/json.hpp>

#include <string>

namespace eng {

class RenderGraph;

class FrameReport {
public:
    // Starts collecting; the report is written to path by Write() (RenderPipelineManager::Shutdown writes it,
    // and so does the process's exit when it is still pending).
    static void Enable(const std::string& path);
    static void Disable();
    static bool enabled();
    static const std::string& path();

    // Called by the pipeline manager around each frame and by the render graph after each execution.
    static void BeginFrame(int frameNumber);
    static void EndFrame();
    static void CaptureGraph(const RenderGraph& graph);
    // A profiling sample a command buffer opened (kept for the camera whose graph is captured next).
    static void NoteSample(const std::string& name);

    // The last completed frame's report (the frame in progress while none completed yet).
    static const nlohmann::ordered_json& last();
    // Writes last() to the path; false (with an error logged) when the file cannot be written.
    static bool Write();
};

}  // namespace eng
