#pragma once
// The render graph: passes are recorded first (each declares the textures it reads and writes, the textures
// it creates and the renderer lists it draws, and supplies a render function), then executed in record order
// when the record-and-execute block closes. Nothing is culled by resource use; a pass whose renderer lists
// are all empty is skipped (unless it forbids culling). Graph textures come from the temporary pool at their
// first use and go back after their pass (transient) or after the graph; globals that still point at them are
// then pointed at a default texture, so no freed texture is ever sampled.
//
//   auto builder = graph.AddRenderPass<BloomPass>("Bloom");   // pooled pass data
//   BloomPass& pass = builder.Data();
//   pass.source = builder.ReadTexture(textures.colorBuffer);  // declare uses only
//   pass.result = builder.CreateTransientTexture(desc);
//   builder.SetRenderFunc(&BloomPass::Render);               // runs later, records commands only
//
// Render functions record into context.cmd; the graph runs those commands on the render context after each
// pass, while the pass's textures are alive.

#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/gfx/graph/RendererList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class RenderGraph;
class RenderTexture;
class ScriptableRenderContext;
class Texture;

struct RenderGraphContext {
    ScriptableRenderContext& renderContext;
    CommandBuffer& cmd;
    RenderGraph& graph;
    // The texture behind a handle of the executing graph (null for an invalid or stale handle).
    std::shared_ptr<Texture> GetTexture(TextureHandle handle) const;
};

struct RenderGraphParameters {
    CommandBuffer* commandBuffer = nullptr;
    int currentFrameIndex = 0;
    std::string executionName;
    bool rendererListCulling = true;
    ScriptableRenderContext* scriptableRenderContext = nullptr;
};

template <class T>
class RenderGraphBuilder;

class RenderGraph {
public:
    explicit RenderGraph(std::string name);
    ~RenderGraph();
    RenderGraph(const RenderGraph&) = delete;
    RenderGraph& operator=(const RenderGraph&) = delete;

    const std::string& name() const { return name_; }

    // --- record and execute ---
    // Opens recording. Throws std::logic_error when a recording is already open or a parameter is missing.
    void BeginRecording(const RenderGraphParameters& parameters);
    // Executes the recorded passes into the parameters' command buffer (run on the context after each pass),
    // frees the graph's textures and closes recording.
    void EndRecordingAndExecute();
    // Closes recording without executing (an error interrupted recording): pass data goes back to its pools.
    void AbortRecording();
    bool isRecording() const { return recording_; }

    // The block form: executes when the scope ends normally, aborts when an exception leaves it.
    class RecordAndExecuteScope {
    public:
        RecordAndExecuteScope(RenderGraph& graph, const RenderGraphParameters& parameters);
        ~RecordAndExecuteScope() noexcept(false);
        RecordAndExecuteScope(const RecordAndExecuteScope&) = delete;
        RecordAndExecuteScope& operator=(const RecordAndExecuteScope&) = delete;

    private:
        RenderGraph& graph_;
        int uncaught_;
    };
    RecordAndExecuteScope RecordAndExecute(const RenderGraphParameters& parameters) {
        return {*this, parameters};
    }

    // Adds a pass with pooled pass data of type T (default-constructed the first time, reused afterwards:
    // every Record overwrites the fields it uses). The builder finishes the pass when it goes out of scope.
    template <class T>
    RenderGraphBuilder<T> AddRenderPass(std::string_view passName, const ProfilingSampler* sampler = nullptr);

    // A texture that lives from its first use to the end of the graph.
    TextureHandle CreateTexture(const TextureDesc& desc);
    // Outside textures usable through handles; they are not freed by the graph. A listed one appears among
    // the frame report's textures like one the graph made (a pass's own texture kept from frame to frame).
    TextureHandle ImportTexture(std::shared_ptr<Texture> texture, bool listedInReport = false);
    // The current camera's target (its target texture, or the screen).
    TextureHandle ImportBackbuffer();
    // A 1 × 1 shadow map (depth compared) holding the far depth, standing in for shadow maps that are not
    // drawn: every comparison against it passes, so it shadows nothing.
    TextureHandle defaultShadowTexture();
    const TextureDesc& GetTextureDesc(TextureHandle handle) const;
    RendererList CreateRendererList(const RendererListDesc& desc) { return RendererList::Create(desc); }

    // Profiling markers around a range of passes (GL debug groups when they run).
    void BeginProfilingScope(std::string_view scopeName);
    void EndProfilingScope(std::string_view scopeName);

    // The end of a frame's rendering. It does nothing: pooled pass data is kept for the graph's whole life
    // (each type's pool holds as many objects as one frame used at most); the graph's colour textures go back
    // to the temporary texture pool, which frees idle ones itself, and its depth textures to the depth pool,
    // which keeps them. Cleanup frees the pass data and the records.
    void EndFrame();
    void Cleanup();

    // What the last execution did, for the frame report.
    struct PassRecord {
        std::string name;
        bool skipped = false;
        uint64_t draws = 0;  // draw calls the pass made
    };
    struct TextureRecord {
        std::string name;
        int width = 0;
        int height = 0;
        GraphicsFormat format = GraphicsFormat::None;
    };
    const std::vector<PassRecord>& executedPasses() const { return lastPasses_; }
    const std::vector<TextureRecord>& executedTextures() const { return lastTextures_; }
    const std::string& lastExecutionName() const { return lastExecutionName_; }
    // Draws and triangles the last execution issued to the GPU (0 without a device).
    uint64_t lastDrawCount() const { return lastDraws_; }
    uint64_t lastTriangleCount() const { return lastTriangles_; }
    // Changes of render target and texture copies of the last execution.
    uint64_t lastTargetSwitchCount() const { return lastTargetSwitches_; }
    uint64_t lastCopyCount() const { return lastCopies_; }

    // The texture behind a handle of the graph that is executing now (null otherwise).
    static std::shared_ptr<Texture> ResolveExecuting(TextureHandle handle);
    // Black (colour) and far-depth (depth) 1 × 1 textures that globals fall back to.
    static const std::shared_ptr<Texture>& DefaultColorTexture();
    static const std::shared_ptr<Texture>& DefaultDepthTexture();
    // The 1 × 1 far-depth shadow map behind defaultShadowTexture().
    static const std::shared_ptr<Texture>& DefaultShadowMapTexture();

    // --- used by RenderGraphBuilder ---
    struct Pass;
    Pass& NewPass(std::string_view passName, const ProfilingSampler* sampler);
    void DeclareRead(Pass& pass, TextureHandle handle);
    void DeclareWrite(Pass& pass, TextureHandle handle);
    TextureHandle CreateTransient(Pass& pass, const TextureDesc& desc);

private:
    struct PoolBase {
        virtual ~PoolBase() = default;
        virtual void ReturnAll() = 0;
    };
    template <class T>
    struct Pool : PoolBase {
        std::vector<std::unique_ptr<T>> free;
        std::vector<std::unique_ptr<T>> inUse;
        T* Get() {
            if (free.empty()) free.push_back(std::make_unique<T>());
            inUse.push_back(std::move(free.back()));
            free.pop_back();
            return inUse.back().get();
        }
        void ReturnAll() override {
            for (auto& p : inUse) free.push_back(std::move(p));
            inUse.clear();
        }
    };
    template <class T>
    T* GetPassData() {
        auto& slot = pools_[typeid(T)];
        if (!slot) slot = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>*>(slot.get())->Get();
    }

    struct Resource;
    Resource* Find(TextureHandle handle);
    const Resource* Find(TextureHandle handle) const;
    bool Allocate(Resource& resource);
    void Release(Resource& resource);
    void ResetGlobalsPointingAtGraphTextures();
    void FinishRecording();

    std::string name_;
    bool recording_ = false;
    uint32_t executionId_ = 0;
    RenderGraphParameters parameters_;
    std::vector<std::unique_ptr<Pass>> passes_;
    std::vector<std::unique_ptr<Resource>> resources_;
    std::unordered_map<std::type_index, std::unique_ptr<PoolBase>> pools_;
    TextureHandle defaultShadow_;
    std::vector<PassRecord> lastPasses_;
    std::vector<TextureRecord> lastTextures_;
    std::string lastExecutionName_;
    uint64_t lastDraws_ = 0;
    uint64_t lastTriangles_ = 0;
    uint64_t lastTargetSwitches_ = 0;
    uint64_t lastCopies_ = 0;
};

struct RenderGraph::Pass {
    std::string name;
    const ProfilingSampler* sampler = nullptr;
    // Profiling markers are passes too, so they run in order with the others; they are not reported.
    enum class Kind { Render, BeginScope, EndScope } kind = Kind::Render;
    std::vector<TextureHandle> reads;
    std::vector<TextureHandle> writes;
    std::vector<TextureHandle> transients;
    std::vector<RendererList> rendererLists;
    bool allowCulling = true;
    std::function<void(RenderGraphContext&)> render;
};

// Declares one pass's uses. The pass is finished when the builder is destroyed, also when an exception
// unwinds through the recording code.
template <class T>
class RenderGraphBuilder {
public:
    RenderGraphBuilder(RenderGraph& graph, RenderGraph::Pass& pass, T* data)
        : graph_(graph), pass_(pass), data_(data) {}
    RenderGraphBuilder(const RenderGraphBuilder&) = delete;
    RenderGraphBuilder& operator=(const RenderGraphBuilder&) = delete;
    RenderGraphBuilder(RenderGraphBuilder&&) = default;

    T& Data() { return *data_; }

    TextureHandle ReadTexture(TextureHandle handle) {
        graph_.DeclareRead(pass_, handle);
        return handle;
    }
    TextureHandle WriteTexture(TextureHandle handle) {
        graph_.DeclareWrite(pass_, handle);
        return handle;
    }
    TextureHandle ReadWriteTexture(TextureHandle handle) {
        graph_.DeclareRead(pass_, handle);
        graph_.DeclareWrite(pass_, handle);
        return handle;
    }
    // A texture that lives for this pass only.
    TextureHandle CreateTransientTexture(const TextureDesc& desc) {
        return graph_.CreateTransient(pass_, desc);
    }
    const RendererList& UseRendererList(const RendererList& list) {
        pass_.rendererLists.push_back(list);
        return list;
    }
    // A pass that forbids culling always runs, even with empty renderer lists.
    void AllowPassCulling(bool allow) { pass_.allowCulling = allow; }

    void SetRenderFunc(void (*fn)(T&, RenderGraphContext&)) {
        T* data = data_;
        pass_.render = [data, fn](RenderGraphContext& context) { fn(*data, context); };
    }
    void SetRenderFunc(void (T::*fn)(RenderGraphContext&)) {
        T* data = data_;
        pass_.render = [data, fn](RenderGraphContext& context) { (data->*fn)(context); };
    }

private:
    RenderGraph& graph_;
    RenderGraph::Pass& pass_;
    T* data_;
};

template <class T>
RenderGraphBuilder<T> RenderGraph::AddRenderPass(std::string_view passName, const ProfilingSampler* sampler) {
    Pass& pass = NewPass(passName, sampler);
    return RenderGraphBuilder<T>(*this, pass, GetPassData<T>());
}

// Opens a graph profiling scope and closes it when it ends (also on an exception).
class RenderGraphProfilingScope {
public:
    RenderGraphProfilingScope(RenderGraph& graph, const ProfilingSampler& sampler);
    ~RenderGraphProfilingScope();
    RenderGraphProfilingScope(const RenderGraphProfilingScope&) = delete;
    RenderGraphProfilingScope& operator=(const RenderGraphProfilingScope&) = delete;

private:
    RenderGraph& graph_;
    std::string name_;
};

}  // namespace eng
