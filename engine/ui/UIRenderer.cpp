/*
 * Draws the root canvases once per Render phase of the player loop, after Install has registered
 * the callback. RenderAll collects the canvases, makes sure the shared resources exist, and lets
 * DrawCanvas turn each canvas's draw list into one mesh with a submesh per texture batch, recorded
 * in a command buffer. A single State lasts from frame to frame and holds the material, mesh,
 * atlas textures, scratch buffers and counters. Uninstall removes the callback and resets all of
 * it.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIDrawList.h"

#include <map>
#include <memory>

namespace eng {
namespace {

struct AtlasTexture {
    std::shared_ptr<Texture2D> texture;
    // The atlas version last copied into the texture.
    std::uint64_t version = 0;
};

struct State {
    // Negative while no callback is registered.
    int loopToken = -1;
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture2D> white;
    std::unique_ptr<Mesh> mesh;
    std::map<const Font*, AtlasTexture> atlases;
    // Limits the missing-shader error to one log entry, since the lookup is repeated on later
    // frames.
    bool warned = false;
    UIFrameStats stats;
    // Reused from frame to frame.
    struct Batch {
        // Null while the batch holds only plain items.
        std::shared_ptr<Texture> texture;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector4> uvs;
};

State& S() {
    static State state;
    return state;
}

// Creates only what is absent, so calling it every frame costs little. It returns false only when
// the shader is not found, and the next frame tries again.
bool EnsureResources() {
    State& s = S();
    if (!s.material) {
        std::shared_ptr<Shader> shader = Shader::Find("UI/Default");
        if (!shader) {
            if (!s.warned) Log::Error("The UI shader \"UI/Default\" is missing; the UI is not drawn");
            s.warned = true;
            return false;
        }
        s.material = std::make_shared<Material>(shader);
        s.material->name = "UI Default";
    }
    if (!s.white) {
        s.white = std::make_shared<Texture2D>(1, 1, GraphicsFormat::R8G8B8A8_UNorm);
        s.white->name = "UI White";
        s.white->Fill(Color32{255, 255, 255, 255});
        s.white->Apply(false);
    }
    if (!s.mesh) {
        s.mesh = std::make_unique<Mesh>("UI Mesh");
        s.mesh->SetIndexFormat(IndexFormat::UInt32);
    }
    return true;
}

// The glyph atlas as a texture, uploaded when the font added glyphs or grew.
std::shared_ptr<Texture> AtlasFor(Font& font) {
    // A font seen for the first time gets an empty entry here, which the null check below fills.
    AtlasTexture& entry = S().atlases[&font];
    const GlyphAtlas& atlas = font.atlas();
    // A texture has a fixed size, so a resized atlas needs a new one.
    if (!entry.texture || entry.texture->width() != atlas.width() ||
        entry.texture->height() != atlas.height()) {
        entry.texture =
            std::make_shared<Texture2D>(atlas.width(), atlas.height(), GraphicsFormat::R8G8B8A8_UNorm);
        entry.texture->name = "Glyph Atlas " + font.familyName();
        // Glyph quads are laid out 1:1 on screen pixels, so no filtering between texels is wanted.
        entry.texture->filterMode = FilterMode::Point;
        // Marks the new texture as not yet filled, so the version check below triggers the copy.
        entry.version = 0;
    }
    if (entry.version != atlas.version()) {
        // Atlas row 0 (its top) goes to texture row 0, so the atlas's v-from-top is the texture's v.
        const std::vector<Color32> texels = atlas.ToRGBA();
        std::span<Color32> dest = entry.texture->GetPixelData32();
        // Bounded by the smaller of the two sizes, so the copy cannot run past the texture's
        // pixels.
        std::copy(texels.begin(),
                  texels.begin() + static_cast<std::ptrdiff_t>(std::min(texels.size(), dest.size())),
                  dest.begin());
        entry.texture->Apply(false);
        entry.version = atlas.version();
    }
    return entry.texture;
}

std::shared_ptr<Texture> TextureOf(const UIDrawItem& item) {
    if (item.font) return AtlasFor(*item.font);
    if (item.texture) return item.texture;
    return S().white;
}

void DrawCanvas(ScriptableRenderContext& context, Canvas& canvas) {
    State& s = S();
    UICanvasDraw draw = BuildCanvasDraw(canvas, true);
    // Besides saving work, this keeps a zero target size out of the orthographic projection.
    if (draw.items.empty() || draw.targetSize.x <= 0.0f || draw.targetSize.y <= 0.0f) return;

    // Batches: runs of items that sample the same texture. Plain coloured items sample nothing (their third
    // texture coordinate says so), so they join whichever batch is open; a batch of plain items alone uses
    // the white texel.
    std::vector<State::Batch>& batches = s.batches;
    std::size_t batchCount = 0;
    std::vector<Vector3>& positions = s.positions;
    std::vector<Color>& colors = s.colors;
    std::vector<Vector4>& uvs = s.uvs;
    positions.clear();
    colors.clear();
    uvs.clear();
    for (const UIDrawItem& item : draw.items) {
        const bool plain = !item.font && !item.texture;
        std::shared_ptr<Texture> texture = plain ? nullptr : TextureOf(item);
        State::Batch* open = batchCount > 0 ? &batches[batchCount - 1] : nullptr;
        // Only the latest batch can be extended, because joining an earlier one would change the
        // drawing order. Items plain, A, plain, B give two batches: the first three share A's, and
        // B opens its own.
        const bool fits = open && (plain || !open->texture || open->texture == texture);
        if (!fits) {
            // Batches beyond batchCount are leftovers from earlier use, kept so that their index
            // storage is reused. A reopened one must have both its texture and its indices reset.
            if (batches.size() <= batchCount) batches.emplace_back();
            open = &batches[batchCount++];
            open->texture = texture;
            open->indices.clear();
        } else if (!plain && !open->texture) {
            open->texture = texture;
        }
        // Item indices count from zero, while all items share one vertex buffer. After an item
        // with 4 vertices, the next item's 0, 1, 2 become 4, 5, 6.
        const int base = static_cast<int>(positions.size());
        for (const UIVertex& v : item.vertices) {
            positions.push_back({v.position.x, v.position.y, 0.0f});
            colors.push_back(v.color);
            uvs.push_back({v.uv.x, v.uv.y, plain ? 1.0f : 0.0f, 0.0f});
        }
        for (std::uint32_t i : item.indices) open->indices.push_back(base + static_cast<int>(i));
    }
    for (std::size_t b = 0; b < batchCount; ++b) {
        if (!batches[b].texture) batches[b].texture = s.white;
    }
    Mesh& mesh = *s.mesh;
    mesh.Clear();
    mesh.SetIndexFormat(IndexFormat::UInt32);
    mesh.SetVertices(positions);
    mesh.SetColors(colors);
    mesh.SetUVs(0, uvs);
    // Set before the indices, so that each batch has a submesh to go into.
    mesh.SetSubMeshCount(static_cast<int>(batchCount));
    for (std::size_t b = 0; b < batchCount; ++b)
        mesh.SetIndices(batches[b].indices, MeshTopology::Triangles, static_cast<int>(b), false);

    static const int mainTexId = Shader::PropertyToID("_MainTex");
    CommandBuffer cmd("UI");
    cmd.BeginSample("UI");
    // A camera canvas draws into its camera's target texture if it has one; otherwise it goes to
    // the default camera target, as overlay canvases do.
    Camera* camera = canvas.renderMode == RenderMode::ScreenSpaceCamera ? canvas.worldCamera.get() : nullptr;
    if (camera && camera->targetTexture) {
        cmd.SetRenderTarget(RenderTargetIdentifier(camera->targetTexture));
    } else {
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
    }
    // Vertices are already in target pixels, so the view is identity and the projection only maps
    // 0..targetSize to clip space: on a target 1920 wide, x = 960 lands at 0.
    cmd.SetViewProjectionMatrices(Matrix4x4::identity(), Matrix4x4::Ortho(0.0f, draw.targetSize.x, 0.0f,
                                                                          draw.targetSize.y, -1.0f, 1.0f));
    for (std::size_t b = 0; b < batchCount; ++b) {
        // The batches share one material, so the texture is supplied per draw through a property
        // sheet.
        PropertySheet properties;
        properties.SetTexture(mainTexId, batches[b].texture);
        cmd.DrawMesh(mesh, Matrix4x4::identity(), *s.material, static_cast<int>(b), 0, &properties);
    }
    cmd.EndSample("UI");
    context.SetCurrentCamera(camera && camera->targetTexture ? camera : nullptr);
    context.ExecuteCommandBuffer(cmd);
    // Summed over the frame's canvases; RenderAll clears them first.
    s.stats.canvases += 1;
    s.stats.drawCalls += static_cast<int>(batchCount);
    s.stats.vertices += static_cast<int>(positions.size());
}

}  // namespace

void UIRenderer::RenderAll() {
    State& s = S();
    // Cleared before the early returns, so a frame that draws nothing reports zeros. Resources are
    // not created until there is a canvas to draw.
    s.stats = UIFrameStats{};
    if (!GraphicsDevice::Available()) return;
    const std::vector<Canvas*> canvases = CollectRootCanvases();
    if (canvases.empty() || !EnsureResources()) return;
    ScriptableRenderContext context;
    for (Canvas* canvas : canvases) DrawCanvas(context, *canvas);
    // Drops the camera left by the last canvas before the work is submitted.
    context.SetCurrentCamera(nullptr);
    context.Submit();
}

// Calling this again replaces the earlier callback, so the UI is not drawn twice per frame.
void UIRenderer::Install() {
    State& s = S();
    // A loop reset drops callbacks; removing a stale token is harmless.
    if (s.loopToken >= 0) PlayerLoop::RemoveCallback(s.loopToken);
    s.loopToken = PlayerLoop::AddCallback(
        LoopPhase::Render, [] { RenderAll(); }, 500);
}

void UIRenderer::Uninstall() {
    State& s = S();
    if (s.loopToken >= 0) PlayerLoop::RemoveCallback(s.loopToken);
    // Must follow the removal, since it overwrites the token. It also releases the material,
    // textures and mesh, which are created again if rendering resumes.
    s = State{};
}

// Refers to the live counters, which the next RenderAll overwrites; copy them to compare frames.
const UIFrameStats& UIRenderer::lastFrame() {
    return S().stats;
}

}  // namespace eng
