/*
 * Turns render target and draw calls into command values appended with Add, lends out reusable
 * command buffers, and brackets a C++ scope with a profiling sample. The pool owns each buffer
 * through either its free or its active list; Get moves it to active and Release moves it back.
 * Callers hold plain pointers in between.
 */
#include "engine/gfx/graph/CommandBuffer.h"

#include "engine/core/Log.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/graph/ProfilingSampler.h"

#include <algorithm>
#include <memory>

namespace eng {

// kind must be declared before texture, since members are initialised in declaration order and t
// is empty once moved from.
RenderTargetIdentifier::RenderTargetIdentifier(std::shared_ptr<RenderTexture> t)
    : kind(t ? Kind::Texture : Kind::None), texture(std::move(t)) {}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color, RenderBufferLoadAction load,
                                    RenderBufferStoreAction store) {
    command::SetRenderTarget c;
    c.colors.push_back(std::move(color));
    c.colorLoad.push_back(load);
    c.colorStore.push_back(store);
    // The depth actions follow the colour ones, while the depth target keeps the command's
    // default.
    c.depthLoad = load;
    c.depthStore = store;
    Add(std::move(c));
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth,
                                    RenderBufferLoadAction load, RenderBufferStoreAction store) {
    command::SetRenderTarget c;
    // A None colour leaves the colour lists empty, which records a depth-only target.
    if (!color.IsNone()) {
        c.colors.push_back(std::move(color));
        c.colorLoad.push_back(load);
        c.colorStore.push_back(store);
    }
    c.depth = std::move(depth);
    c.depthLoad = load;
    c.depthStore = store;
    Add(std::move(c));
}

void CommandBuffer::SetRenderTarget(std::span<const RenderTargetIdentifier> colors,
                                    RenderTargetIdentifier depth,
                                    std::span<const RenderBufferLoadAction> colorLoad,
                                    std::span<const RenderBufferStoreAction> colorStore) {
    command::SetRenderTarget c;
    const std::size_t n = std::min<std::size_t>(colors.size(), 8);
    if (colors.size() > 8) Log::Error("SetRenderTarget: at most 8 colour targets; the rest are ignored");
    for (std::size_t i = 0; i < n; ++i) {
        c.colors.push_back(colors[i]);
        // Keeps the three lists equally long when fewer actions than colours are given: with three
        // colours and one load action, the second and third use Load. The depth actions keep the
        // command's defaults.
        c.colorLoad.push_back(i < colorLoad.size() ? colorLoad[i] : RenderBufferLoadAction::Load);
        c.colorStore.push_back(i < colorStore.size() ? colorStore[i] : RenderBufferStoreAction::Store);
    }
    c.depth = std::move(depth);
    Add(std::move(c));
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, Material& material, int shaderPass,
                                   MeshTopology topology, int vertexCount, int instanceCount,
                                   const PropertySheet* properties) {
    // The material is recorded by address and must outlive the command. The property sheet is
    // copied, so the caller may change or destroy its own afterwards; null records an empty sheet.
    Add(command::DrawProcedural{matrix, &material, shaderPass, topology, vertexCount, instanceCount,
                                properties ? *properties : PropertySheet()});
}

void CommandBuffer::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int submeshIndex,
                             int shaderPass, const PropertySheet* properties) {
    // Mesh and material must both outlive the command; the properties are copied as in
    // DrawProcedural.
    Add(command::DrawMesh{&mesh, matrix, &material, submeshIndex, shaderPass,
                          properties ? *properties : PropertySheet()});
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Holding buffers by unique_ptr keeps their addresses stable while the lists grow or shrink, so
// pointers handed out by Get stay valid.
struct BufferPool {
    std::vector<std::unique_ptr<CommandBuffer>> free;
    std::vector<std::unique_ptr<CommandBuffer>> active;
};
BufferPool& Pool() {
    // Created on the first call and shared by Get, Release and activeCount.
    static BufferPool pool;
    return pool;
}
}  // namespace

CommandBuffer* CommandBufferPool::Get(std::string_view name) {
    BufferPool& pool = Pool();
    std::unique_ptr<CommandBuffer> buffer;
    if (pool.free.empty()) {
        buffer = std::make_unique<CommandBuffer>();
    } else {
        buffer = std::move(pool.free.back());
        pool.free.pop_back();
    }
    buffer->Clear();
    buffer->name = name.empty() ? std::string("Pooled command buffer") : std::string(name);
    pool.active.push_back(std::move(buffer));
    // The pool still owns the buffer: return it with Release and do not delete it.
    return pool.active.back().get();
}

void CommandBufferPool::Release(CommandBuffer* buffer) {
    BufferPool& pool = Pool();
    // Matched by address, so a null or foreign pointer ends in the warning and changes nothing.
    auto it = std::find_if(pool.active.begin(), pool.active.end(),
                           [buffer](const std::unique_ptr<CommandBuffer>& b) { return b.get() == buffer; });
    if (it == pool.active.end()) {
        Log::Warning("CommandBufferPool::Release: the buffer is not from the pool or was released already");
        return;
    }
    (*it)->Clear();
    // Moved out before the erase, which would otherwise destroy the buffer along with its list
    // entry.
    pool.free.push_back(std::move(*it));
    pool.active.erase(it);
}

int CommandBufferPool::activeCount() {
    return static_cast<int>(Pool().active.size());
}

// ---------------------------------------------------------------------------------------------------------------

ProfilingScope::ProfilingScope(CommandBuffer* commandBuffer, const ProfilingSampler& sampler)
    : commandBuffer_(commandBuffer), name_(sampler.name) {
    // A null command buffer is allowed and makes the whole scope do nothing.
    if (commandBuffer_) commandBuffer_->BeginSample(name_);
}

// Uses the buffer again, so the scope must end before the buffer is released or destroyed. Nested
// scopes close in reverse order, which keeps their samples properly paired.
ProfilingScope::~ProfilingScope() {
    if (commandBuffer_) commandBuffer_->EndSample(name_);
}

}  // namespace eng
