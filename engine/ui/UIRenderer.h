#pragma once
// UIRenderer: draws every root canvas after the 3D pipeline's frame, into the final target (the screen, or
// a camera canvas's camera texture), in CollectRootCanvases order. Geometry of consecutive graphics that
// sample the same texture is drawn with one call. Glyph atlases are uploaded to textures when they change.
// Without a device nothing is drawn. Main thread only.

#include <cstdint>

namespace eng {

struct UIFrameStats {
    int canvases = 0;
    int drawCalls = 0;
    int vertices = 0;
};

class UIRenderer {
public:
    // Draws all canvases now (the player loop calls it once a frame after the pipeline).
    static void RenderAll();
    // Hooks RenderAll into the player loop's Render phase, after the pipeline and before screenshots and the
    // present. Calling it again replaces the hook; Uninstall removes it and frees the GPU-side copies.
    static void Install();
    static void Uninstall();
    // What the last RenderAll drew.
    static const UIFrameStats& lastFrame();
};

}  // namespace eng
