#pragma once
// Inside engine/gfx only: the GL side of textures, render targets, shader programs and draws. It declares
// plain functions over the resource classes; the GL calls themselves stay in GraphicsBackend.cpp.

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/Shader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Material;
class RenderTexture;
class Texture;
class Texture2D;

struct ShaderUniform {
    int location = -1;
    unsigned glType = 0;
    int arraySize = 1;
    int propertyId = -1;
    // For "X_TexelSize" uniforms: the id of X, whose bound texture supplies the value when none is set.
    int texelSizeOf = -1;
    // The bytes last uploaded to the program for this uniform: an unchanged value is not sent again.
    std::vector<std::uint8_t> last;
};

struct Shader::Variant {
    unsigned program = 0;
    std::uint64_t generation = 0;
    bool failed = false;
    std::string error;
    std::vector<ShaderUniform> uniforms;
};

// Where a draw finds a property's value: the draw's own values, the material, then the global store.
struct DrawValueSources {
    const PropertySheet& draw;
    const Material& material;
    const PropertySheet& globals;

    const PropertySheet::Value* Find(int id) const;
};

class GraphicsBackend {
public:
    // The device is there and current; refreshes the generation (forgetting GPU objects of a lost context).
    static bool Ready();

    // Textures. Texture names are valid for the current generation; 0 without a device.
    static unsigned EnsureTexture(Texture& texture);
    static void UploadTexture2D(Texture2D& texture, bool updateMipmaps);
    // Rows [firstRow, firstRow + rowCount) of level 0, in range (the whole texture when not on the GPU yet).
    static void UploadTexture2DRows(Texture2D& texture, int firstRow, int rowCount);
    static bool EnsureRenderTarget(RenderTexture& texture);
    static void DestroyGpu(Texture& texture);
    static bool ReadRenderTarget(RenderTexture& texture, std::vector<Color32>& texels);
    static bool CopyGpu(Texture& source, Texture& dest);
    // Deferred clears. A software renderer hands its queued work to its threads at every change of render
    // target, so a clear is put off until the texture is bound to be drawn into (TakePendingClear, which
    // the binder clears with) or until something reads it first (ResolvePendingClear, which clears it on
    // its own). CancelClear forgets it (the texture goes back to a pool, or is overwritten whole).
    static void DeferClear(Texture& texture, const Color& color);
    static void CancelClear(Texture& texture);
    static bool TakePendingClear(Texture& texture, float rgba[4]);
    static void ResolvePendingClear(Texture& texture);

    // Programs. Compiles the variant when it is not compiled on this generation; false with *error.
    static bool EnsureVariant(Shader& shader, int pass, const KeywordList& keywords,
                              Shader::Variant*& variant, std::string* error);
    static void DestroyVariant(Shader::Variant& variant);

    // Sets the pass's blend, cull, depth and colour-mask state; a state named by a property takes the draw's
    // value, else the shader's declared default, else its literal.
    // Returns whether the state tests or writes depth.
    static bool ApplyRenderState(const RenderStateSource& state, const DrawValueSources& src,
                                 const Shader& shader);
    // The winding of front faces: clockwise for meshes, GL's counter-clockwise for full-screen triangles.
    // Remembered, so that a run of mesh draws sets it once.
    static void SetFrontFace(bool clockwise);

    // The 1x1 texture a sampler falls back to ("black", "white", "gray", "bump", "clear"; others are black).
    // Valid for the current generation.
    static unsigned DefaultTexture(std::string_view kind);

    // The one binder of every draw (command buffers and blits alike): binds each sampler (2D and shadow) of
    // the variant's program and uploads each uniform (floats, vectors, ints, unsigned ints, bools, matrices
    // and their arrays), taking values from src, else the shader's declared default, else zero or black.
    // "X_TexelSize" uniforms without a value get X's size. `target` (may be null) is the texture being drawn
    // into; it is never sampled. The program must be in use; values it already holds are not re-sent.
    static void BindUniforms(Shader::Variant& variant, const DrawValueSources& src, const Shader& shader,
                             const Texture* target);

    // Draws a full-screen triangle into dest with the pass's variant and state. overrides supplies per-draw
    // values (the blit source) ahead of the material's.
    static bool DrawFullscreen(RenderTexture& dest, Material& material, int pass,
                               const PropertySheet& overrides);
    // A filtered copy draw (sizes or formats differ).
    static bool DrawCopy(Texture& source, RenderTexture& dest);
    // Copies a source texel for texel into the framebuffer (width x height, the source's size) by a draw,
    // its bytes unchanged: a depth source into the framebuffer's depth, a colour source into its colour.
    // A software renderer waits for all queued drawing before a direct texture copy; a draw is queued like
    // any other. The draw framebuffer and viewport are restored.
    static bool DrawExactCopy(Texture& source, unsigned framebuffer, bool depth, int width, int height);
};

// The global property store, read when a draw binds its uniforms.
const PropertySheet& GlobalPropertySheet();

// Advances the temporary pool's frame clock (Graphics::EndFrame).
void AdvanceTemporaryPoolFrame();

}  // namespace eng
