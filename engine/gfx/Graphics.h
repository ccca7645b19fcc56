#pragma once
// Device-level drawing: blits into render textures (a copy, or a full-screen triangle through a material
// pass), texture copies, and the per-frame shader globals the engine publishes. Without a device the GPU work
// is skipped and only CPU state changes (a Texture2D-to-Texture2D copy still copies the CPU texels).
//
// A blit draws three vertices with no vertex buffer: the pass's vertex stage makes the triangle from
// gl_VertexID. The source is bound as "_MainTex" (with "_MainTex_TexelSize") for that draw only.

#include <cstdint>
#include <memory>

namespace eng {

class Material;
class RenderTexture;
class Texture;

class Graphics {
public:
    // Copies source into dest: an exact texel copy when the sizes and formats match, else a filtered draw.
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest);
    // Draws a full-screen triangle into dest through material's pass (every pass in order for pass -1).
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                     Material& material, int pass = -1);
    // Exact copy of level 0 between textures of the same size and compatible format (sRGB and linear 8-bit
    // count as compatible). With a device the GPU copies; when both are Texture2D their CPU texels are copied
    // too. A mismatch logs an error and copies nothing. Returns whether anything was copied.
    static bool CopyTexture(Texture& source, Texture& dest);

    // Publishes the per-frame globals for game time t (seconds, scaled): "_Time" = (t/20, t, 2t, 3t).
    static void PublishTime(float t);
    // Advances the frame count of the temporary pool and frees temporaries idle for more than a few frames.
    static void EndFrame();
    // Hooks PublishTime (with Time's game time, at the start of every frame) and EndFrame (end of frame) into
    // the player loop. Calling it again replaces the hooks (safe after the loop dropped its callbacks).
    // Uninstall removes them.
    static void Install();
    static void Uninstall();

    // Draws issued (and skipped for lack of a device) since start; tests check that passes draw.
    static std::uint64_t DrawCount();
    static std::uint64_t SkippedDrawCount();
};

}  // namespace eng
