/*
 * Records passes and texture descriptions first, then runs the passes in recorded order, taking a
 * pooled texture for each graph-made resource only once something needs it. A handle is an index
 * into resources_ plus the id of its recording, and Find checks both before anything is reached
 * through it. BeginRecording must come first; EndRecordingAndExecute or AbortRecording closes the
 * recording, and both end in FinishRecording, which hands pass data and textures back. While a
 * graph runs, a static slot points at it, which is how ResolveExecuting turns a bare handle into a
 * texture.
 */
#include "engine/gfx/graph/RenderGraph.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/DepthTexture.h"
#include "engine/gfx/graph/GpuCommands.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace eng {

// One texture known to the current recording. For a graph-made one, texture is null until Allocate
// fills it; for an imported one it is set at import and may stay null, as for the backbuffer.
struct RenderGraph::Resource {
    TextureDesc desc;
    bool imported = false;
    bool listedInReport = false;  // an imported texture the frame report lists with the graph's own
    bool backbuffer = false;
    bool transient = false;
    std::shared_ptr<Texture> texture;  // allocated (or imported) texture
    // Set once by Release. It blocks a second return to the pool and a second allocation, even
    // though texture may still be set.
    bool released = false;
};

namespace {

// The counter is shared by all graphs, so a handle from another graph or an earlier recording
// carries a different id and fails the check in Find. It starts at 1 because a graph that has
// never recorded has id 0.
uint32_t NextExecutionId() {
    static uint32_t next = 1;
    return next++;
}

// The graph that is executing now (at most one: cameras execute one after another).
RenderGraph*& Executing() {
    static RenderGraph* graph = nullptr;
    return graph;
}

RenderTextureDescriptor ToDescriptor(const TextureDesc& desc) {
    RenderTextureDescriptor d;
    // Sizes are raised to at least 1, so a description reduced to 0 × 5 still gives a 1 × 5
    // texture.
    d.width = std::max(1, desc.width);
    d.height = std::max(1, desc.height);
    d.graphicsFormat = desc.colorFormat;
    // Colour textures carry no depth of their own; depth is a separate graph texture made in the
    // other branch of Allocate.
    d.depthBufferBits = 0;
    return d;
}

}  // namespace

std::shared_ptr<Texture> RenderGraphContext::GetTexture(TextureHandle handle) const {
    return RenderGraph::ResolveExecuting(handle);
}

RenderGraph::RenderGraph(std::string name) : name_(std::move(name)) {}

RenderGraph::~RenderGraph() {
    Cleanup();
}

// ---------------------------------------------------------------------------------------------------------------

void RenderGraph::BeginRecording(const RenderGraphParameters& parameters) {
    if (recording_) throw std::logic_error("Render graph '" + name_ + "' is already recording");
    if (!parameters.commandBuffer) throw std::logic_error("Render graph parameters need a command buffer");
    if (!parameters.scriptableRenderContext)
        throw std::logic_error("Render graph parameters need a render context");
    // The copy still holds raw pointers, so the command buffer and the context must outlive the
    // recording.
    parameters_ = parameters;
    recording_ = true;
    executionId_ = NextExecutionId();
    passes_.clear();
    resources_.clear();
    // This handle indexes resources_, which was just emptied, so it has to be imported again in
    // each recording that asks for it.
    defaultShadow_ = TextureHandle{};
}

void RenderGraph::FinishRecording() {
    for (auto& [type, pool] : pools_) pool->ReturnAll();
    passes_.clear();
    // Transients released after their pass are skipped here by their released flag, and textures
    // never allocated have nothing to return.
    for (auto& r : resources_) Release(*r);
    resources_.clear();
    recording_ = false;
}

void RenderGraph::AbortRecording() {
    // Doing nothing when closed lets clean-up code call this at any time. Globals need no reset
    // here, because graph textures are allocated only during execution.
    if (!recording_) return;
    FinishRecording();
}

void RenderGraph::EndRecordingAndExecute() {
    if (!recording_) throw std::logic_error("Render graph '" + name_ + "' is not recording");
    ScriptableRenderContext& context = *parameters_.scriptableRenderContext;
    CommandBuffer& cmd = *parameters_.commandBuffer;
    lastPasses_.clear();
    lastTextures_.clear();
    lastExecutionName_ = parameters_.executionName;
    // The gpu counters run since program start, so the figures for this execution are differences:
    // 1200 draws before and 1350 after give 150.
    const uint64_t drawsBefore = gpu::drawCount();
    const uint64_t trianglesBefore = gpu::triangleCount();
    const uint64_t switchesBefore = gpu::targetSwitchCount();
    const uint64_t copiesBefore = gpu::copyCount();

    RenderGraph* previous = Executing();
    Executing() = this;
    // A destructor restores the slot, so it is put back on the normal path and also when the catch
    // block below rethrows.
    struct Restore {
        RenderGraph*& slot;
        RenderGraph* value;
        ~Restore() { slot = value; }
    } restore{Executing(), previous};

    try {
        RenderGraphContext rc{context, cmd, *this};
        for (auto& pass : passes_) {
            if (pass->kind == Pass::Kind::BeginScope) {
                // Markers are only recorded here. They reach the context with the commands of the
                // next pass that runs, or with the final flush after the loop.
                cmd.BeginSample(pass->name);
                continue;
            }
            if (pass->kind == Pass::Kind::EndScope) {
                cmd.EndSample(pass->name);
                continue;
            }
            // The first test matters because all_of is true for an empty range: without it a pass
            // that declares no lists would be skipped. Lists of 0 and 3 items run, 0 and 0 are
            // skipped, and no lists at all runs.
            const bool listsEmpty = !pass->rendererLists.empty() &&
                                    std::all_of(pass->rendererLists.begin(), pass->rendererLists.end(),
                                                [](const RendererList& l) { return l.empty(); });
            // The skip comes before allocation, so a skipped pass costs no textures. If a later
            // pass uses one of its outputs, that pass allocates it.
            if (parameters_.rendererListCulling && pass->allowCulling && listsEmpty) {
                lastPasses_.push_back({pass->name, true});
                continue;
            }
            // Reads are allocated too, since a texture may be read without any earlier pass having
            // run to write it.
            for (const TextureHandle& h : pass->reads) {
                if (Resource* r = Find(h)) Allocate(*r);
            }
            for (const TextureHandle& h : pass->writes) {
                if (Resource* r = Find(h)) Allocate(*r);
            }
            const uint64_t passDrawsBefore = gpu::drawCount();
            cmd.BeginSample(pass->name);
            if (pass->render) pass->render(rc);
            cmd.EndSample(pass->name);
            // The commands must run before the transients below are released, and before the draw
            // count is read for this pass. Clearing the buffer afterwards keeps the next flush
            // from replaying them.
            context.ExecuteCommandBuffer(cmd);
            cmd.Clear();
            for (const TextureHandle& h : pass->transients) {
                if (Resource* r = Find(h)) Release(*r);
            }
            lastPasses_.push_back({pass->name, false, gpu::drawCount() - passDrawsBefore});
        }
        // Flushes what was recorded after the last pass that ran, such as the end marker of an
        // enclosing scope.
        context.ExecuteCommandBuffer(cmd);
        cmd.Clear();
    } catch (...) {
        // Drops the commands of the failed pass, which may name textures about to be released.
        // Globals are reset before FinishRecording because the reset searches resources_, which
        // FinishRecording empties.
        cmd.Clear();
        ResetGlobalsPointingAtGraphTextures();
        FinishRecording();
        throw;
    }
    lastDraws_ = gpu::drawCount() - drawsBefore;
    lastTriangles_ = gpu::triangleCount() - trianglesBefore;
    lastTargetSwitches_ = gpu::targetSwitchCount() - switchesBefore;
    lastCopies_ = gpu::copyCount() - copiesBefore;
    // Every texture the graph created, used or not (a texture nobody used was never allocated).
    for (const auto& r : resources_) {
        if (r->imported && !r->listedInReport) continue;
        lastTextures_.push_back({r->desc.name, r->desc.width, r->desc.height, r->desc.ResolvedFormat()});
    }
    // Taken while the graph's textures are still bound to the globals they were set to.
    FrameReport::CaptureGraph(*this);
    ResetGlobalsPointingAtGraphTextures();
    FinishRecording();
}

// Stores the number of exceptions in flight so the destructor can tell a new one from one already
// unwinding. If BeginRecording throws, the destructor does not run, so a recording that was
// already open is left alone.
RenderGraph::RecordAndExecuteScope::RecordAndExecuteScope(RenderGraph& graph,
                                                          const RenderGraphParameters& parameters)
    : graph_(graph), uncaught_(std::uncaught_exceptions()) {
    graph_.BeginRecording(parameters);
}

// Compares counts instead of asking whether any exception is active: a scope opened at count 1 and
// closed at 1 still executes, while closing at 2 means an exception left the block, so it aborts.
// It is noexcept(false) because execution can throw out of it.
RenderGraph::RecordAndExecuteScope::~RecordAndExecuteScope() noexcept(false) {
    if (std::uncaught_exceptions() > uncaught_) {
        graph_.AbortRecording();
        return;
    }
    graph_.EndRecordingAndExecute();
}

// ---------------------------------------------------------------------------------------------------------------

RenderGraph::Pass& RenderGraph::NewPass(std::string_view passName, const ProfilingSampler* sampler) {
    if (!recording_)
        throw std::logic_error("Render graph '" + name_ + "' is not recording; cannot add a pass");
    auto pass = std::make_unique<Pass>();
    pass->name = std::string(passName);
    pass->sampler = sampler;
    passes_.push_back(std::move(pass));
    return *passes_.back();
}

void RenderGraph::BeginProfilingScope(std::string_view scopeName) {
    Pass& pass = NewPass(scopeName, nullptr);
    pass.kind = Pass::Kind::BeginScope;
}

void RenderGraph::EndProfilingScope(std::string_view scopeName) {
    // Returns quietly where NewPass would throw, because RenderGraphProfilingScope calls this from
    // its destructor, possibly after the recording was closed.
    if (!recording_) return;
    Pass& pass = NewPass(scopeName, nullptr);
    pass.kind = Pass::Kind::EndScope;
}

RenderGraphProfilingScope::RenderGraphProfilingScope(RenderGraph& graph, const ProfilingSampler& sampler)
    : graph_(graph), name_(sampler.name) {
    graph_.BeginProfilingScope(name_);
}

RenderGraphProfilingScope::~RenderGraphProfilingScope() {
    graph_.EndProfilingScope(name_);
}

// Stores the description only. The handle's index is the position just filled, so resources_ must
// only grow during a recording.
TextureHandle RenderGraph::CreateTexture(const TextureDesc& desc) {
    if (!recording_)
        throw std::logic_error("Render graph '" + name_ + "' is not recording; cannot create a texture");
    auto r = std::make_unique<Resource>();
    r->desc = desc;
    resources_.push_back(std::move(r));
    return TextureHandle{static_cast<int>(resources_.size()) - 1, executionId_};
}

// The texture is listed as a write so that it is allocated before the pass renders, and as a
// transient so that it is released right after.
TextureHandle RenderGraph::CreateTransient(Pass& pass, const TextureDesc& desc) {
    TextureHandle h = CreateTexture(desc);
    resources_.back()->transient = true;
    pass.transients.push_back(h);
    pass.writes.push_back(h);
    return h;
}

TextureHandle RenderGraph::ImportTexture(std::shared_ptr<Texture> texture, bool listedInReport) {
    if (!recording_) throw std::logic_error("Render graph '" + name_ + "' is not recording; cannot import");
    auto r = std::make_unique<Resource>();
    r->imported = true;
    // A null texture is never listed, as it has no size or format to report.
    r->listedInReport = listedInReport && texture != nullptr;
    if (texture) {
        r->desc = TextureDesc(texture->width(), texture->height());
        r->desc.colorFormat = texture->graphicsFormat();
        r->desc.name = texture->name;
    }
    r->texture = std::move(texture);
    resources_.push_back(std::move(r));
    return TextureHandle{static_cast<int>(resources_.size()) - 1, executionId_};
}

// An import with no texture: the imported flag stops Allocate from making one, so the handle
// resolves to null.
TextureHandle RenderGraph::ImportBackbuffer() {
    TextureHandle h = ImportTexture(nullptr);
    Resource& r = *resources_.back();
    r.backbuffer = true;
    r.desc.name = "Backbuffer";
    return h;
}

TextureHandle RenderGraph::defaultShadowTexture() {
    if (!defaultShadow_.IsValid()) defaultShadow_ = ImportTexture(DefaultShadowMapTexture());
    return defaultShadow_;
}

// An invalid or stale handle gives a shared default description. A reference to a real one lasts
// only until the recording closes.
const TextureDesc& RenderGraph::GetTextureDesc(TextureHandle handle) const {
    static const TextureDesc kNone;
    const Resource* r = Find(handle);
    return r ? r->desc : kNone;
}

RenderGraph::Resource* RenderGraph::Find(TextureHandle handle) {
    // Requiring an open recording makes handles go dead as soon as FinishRecording has run, though
    // executionId_ still matches until the next BeginRecording.
    if (!handle.IsValid() || handle.graph != executionId_ || !recording_) return nullptr;
    if (handle.index >= static_cast<int>(resources_.size())) return nullptr;
    return resources_[static_cast<std::size_t>(handle.index)].get();
}

const RenderGraph::Resource* RenderGraph::Find(TextureHandle handle) const {
    return const_cast<RenderGraph*>(this)->Find(handle);
}

void RenderGraph::DeclareRead(Pass& pass, TextureHandle handle) {
    // Invalid handles are dropped, so callers can pass optional textures without checking. Stale
    // ones are kept, and Find rejects them during execution.
    if (!handle.IsValid()) return;
    pass.reads.push_back(handle);
}

void RenderGraph::DeclareWrite(Pass& pass, TextureHandle handle) {
    if (!handle.IsValid()) return;
    pass.writes.push_back(handle);
}

// Safe to call repeatedly: only a graph-made texture that was neither allocated nor released takes
// one from a pool. The result says whether a texture is present.
bool RenderGraph::Allocate(Resource& r) {
    if (r.imported || r.texture || r.released) return r.texture != nullptr;
    if (r.desc.IsDepth()) {
        std::shared_ptr<DepthTexture> depth =
            DepthTexture::GetTemporary(r.desc.width, r.desc.height, r.desc.isShadowMap);
        depth->name = r.desc.name;
        r.texture = depth;
    } else {
        std::shared_ptr<RenderTexture> rt = RenderTexture::GetTemporary(ToDescriptor(r.desc));
        rt->name = r.desc.name;
        rt->filterMode = r.desc.filterMode;
        rt->wrapMode = r.desc.wrapMode;
        r.texture = rt;
    }
    // The clear waits for the texture's first bind as a target (or its first read), so that it costs no
    // render target of its own.
    if (r.desc.clearBuffer)
        GraphicsBackend::DeferClear(*r.texture, r.desc.IsDepth() ? Color::clear() : r.desc.clearColor);
    return true;
}

void RenderGraph::Release(Resource& r) {
    if (r.imported || r.released) return;
    // Colour and depth temporaries both go back to their pools; a texture kept here would be remade next
    // frame.
    if (r.texture) {
        // A clear that was deferred but never carried out must not stay attached to a texture
        // going back to the pool.
        GraphicsBackend::CancelClear(*r.texture);
        if (auto rt = std::dynamic_pointer_cast<RenderTexture>(r.texture)) {
            RenderTexture::ReleaseTemporary(rt);
        } else if (auto depth = std::dynamic_pointer_cast<DepthTexture>(r.texture)) {
            DepthTexture::ReleaseTemporary(depth);
        }
    }
    // The pointer stays so that globals still naming the texture can be found and reset after the graph.
    r.released = true;
}

// Looks at each global texture and, if a graph-made resource holds the same one, swaps in a
// default of the matching kind. Shadow maps are tested before plain depth because they need their
// own default. Imported textures are left bound, since the graph does not free them.
void RenderGraph::ResetGlobalsPointingAtGraphTextures() {
    for (int id : Shader::GlobalIds()) {
        std::shared_ptr<Texture> texture = Shader::GetGlobalTexture(id);
        if (!texture) continue;
        for (const auto& r : resources_) {
            if (r->imported || r->texture != texture) continue;
            Shader::SetGlobalTexture(id, r->desc.isShadowMap ? DefaultShadowMapTexture()
                                         : r->desc.IsDepth() ? DefaultDepthTexture()
                                                             : DefaultColorTexture());
            break;
        }
    }
}

std::shared_ptr<Texture> RenderGraph::ResolveExecuting(TextureHandle handle) {
    RenderGraph* graph = Executing();
    if (!graph) return nullptr;
    Resource* r = graph->Find(handle);
    if (!r) return nullptr;
    // Covers a texture that a pass uses without declaring it: it is allocated at its first lookup.
    if (!r->texture && !r->imported) graph->Allocate(*r);
    return r->texture;
}

const std::shared_ptr<Texture>& RenderGraph::DefaultColorTexture() {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = std::make_shared<Texture2D>(1, 1, GraphicsFormat::R8G8B8A8_UNorm);
        t->name = "Default Black";
        t->Fill(Color32(0, 0, 0, 255));
        t->Apply(false);
        return std::shared_ptr<Texture>(t);
    }();
    return texture;
}

const std::shared_ptr<Texture>& RenderGraph::DefaultShadowMapTexture() {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = std::make_shared<DepthTexture>(1, 1, true);
        t->name = "Default Shadow Map";
        return std::shared_ptr<Texture>(t);
    }();
    return texture;
}

const std::shared_ptr<Texture>& RenderGraph::DefaultDepthTexture() {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = std::make_shared<Texture2D>(1, 1, GraphicsFormat::R32_SFloat);
        t->name = "Default Depth";
        const float far = 1.0f;
        // The format holds one 32-bit float per texel, so copying a single float fills the whole 1
        // × 1 texture with far depth.
        std::memcpy(t->GetRawData().data(), &far, sizeof(far));
        t->Apply(false);
        return std::shared_ptr<Texture>(t);
    }();
    return texture;
}

void RenderGraph::EndFrame() {
    // Nothing to do: pass data stays pooled until Cleanup, and the textures went back to their pools.
}

void RenderGraph::Cleanup() {
    // An open recording is closed first, so the passes, whose render functions point into pooled
    // data, are gone before the pools are destroyed.
    if (recording_) AbortRecording();
    pools_.clear();
    lastPasses_.clear();
    lastTextures_.clear();
}

}  // namespace eng
