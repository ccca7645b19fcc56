/*
 * Carries out recorded rendering commands on OpenGL and counts the work done. BeginCamera sets the
 * camera that camera-target identifiers refer to and forgets the bound target, so SetRenderTarget
 * has to bind a valid one before viewports, clears and draws take effect. A draw fills a reused
 * value sheet, binds the material's pass through BindPass and then issues the GL call; a draw that
 * cannot be made is counted as skipped. Ready comes before the GL work and drops names cached from
 * an older device. Everything shares one static State without a lock, so the calls belong on the
 * thread that owns the GL context.
 */
#include "engine/gfx/graph/GpuCommands.h"

#include "engine/core/Log.h"
#include "engine/gfx/GlStateCache.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/DepthTexture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Display.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace eng::gpu {

namespace {

// The compiled-variant record belongs to the backend; its type is taken from EnsureVariant's signature.
template <class R, class A, class B, class C, class D, class E>
D FourthParameter(R (*)(A, B, C, D, E));
using Variant = std::remove_pointer_t<
    std::remove_reference_t<decltype(FourthParameter(&GraphicsBackend::EnsureVariant))>>;

struct Target {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    bool valid = false;
    bool screen = false;  // the display's framebuffer, whose clear may still be pending
};

struct State {
    Camera* camera = nullptr;
    // The counters only grow: neither BeginCamera nor a new device resets them. The figure for one
    // frame is the difference between two readings.
    uint64_t draws = 0;
    uint64_t skipped = 0;
    uint64_t triangles = 0;
    uint64_t targetSwitches = 0;
    uint64_t copies = 0;
    // Debug groups pushed and not yet popped, so that PopDebugGroup can ignore a pop without a
    // push.
    int groupDepth = 0;
    Target target;
    float depthBias = 0.0f;
    float slopeBias = 0.0f;
    uint64_t generation = 0;
    // A vertex array without attributes for DrawProcedural, made at its first draw. The core
    // profile refuses to draw with no vertex array bound, even when the shader reads no
    // attributes.
    GLuint emptyVao = 0;
    // Framebuffers per attachment set, kept across cameras and frames while no texture is deleted.
    std::map<std::vector<GLuint>, GLuint> framebuffers;
    // The device's texture deletion count when the framebuffer cache was last checked. A different
    // count makes FramebufferFor empty the cache.
    uint64_t framebuffersDeletions = 0;
    std::set<std::string> warned;
    // Per-draw value sheets, reused from draw to draw (see DrawSheet).
    PropertySheet plainDraw;
    // Kept apart from plainDraw so that light indices written for a lit list do not show up in the
    // values of plain draws.
    PropertySheet litDraw;
    PropertySheet copiedDraw;
    // The textures of the target being bound (their deferred clears are done with the bind).
    std::vector<Texture*> boundColors;
    // This and boundColors are raw pointers that serve only within one SetRenderTarget call, which
    // empties them before it collects new ones.
    Texture* boundDepth = nullptr;
};

State& S() {
    static State state;
    return state;
}

// Logs a problem once per distinct message, so a frame loop does not flood the log.
void WarnOnce(const std::string& message) {
    if (S().warned.insert(message).second) Log::Warning(message);
}

bool Ready() {
    if (!GraphicsDevice::Available()) return false;
    State& s = S();
    // The names from the old device are forgotten without glDelete calls, since on the new device
    // the same numbers could belong to other objects. The target is reset as well, so draws are
    // skipped until the next SetRenderTarget.
    if (s.generation != GraphicsDevice::Generation()) {
        s.generation = GraphicsDevice::Generation();
        s.framebuffers.clear();
        s.emptyVao = 0;
        s.target = Target{};
    }
    return true;
}

void ForgetFramebuffers() {
    State& s = S();
    for (auto& [key, fbo] : s.framebuffers) glDeleteFramebuffers(1, &fbo);
    s.framebuffers.clear();
}

// The GL texture behind a texture we may draw into or sample.
GLuint GlName(Texture& texture) {
    return GraphicsBackend::EnsureTexture(texture);
}

GLuint FramebufferFor(const std::vector<GLuint>& colors, GLuint depth) {
    State& s = S();
    // GL may give a deleted texture's name to a new texture. A cached framebuffer would then match
    // by number while still referring to the old image, so a single deletion anywhere drops the
    // whole cache.
    if (s.framebuffersDeletions != GraphicsDevice::TextureDeletions()) {
        ForgetFramebuffers();
        s.framebuffersDeletions = GraphicsDevice::TextureDeletions();
    }
    // The depth name is always the last element, 0 when there is none, which keeps the sets
    // distinct: colour 7 alone gives {7, 0}, depth 7 alone gives {7}, and colours 7 and 9 with
    // depth 3 give {7, 9, 3}.
    std::vector<GLuint> key = colors;
    key.push_back(depth);
    auto it = s.framebuffers.find(key);
    if (it != s.framebuffers.end()) return it->second;
    GLuint fbo = 0;
    glCreateFramebuffers(1, &fbo);
    std::vector<GLenum> buffers;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), colors[i], 0);
        buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    }
    if (depth != 0) glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, depth, 0);
    // A new framebuffer object draws to colour attachment 0 by default. A depth-only target has no
    // such attachment, so its colour output is switched off.
    if (buffers.empty()) {
        glNamedFramebufferDrawBuffer(fbo, GL_NONE);
    } else {
        glNamedFramebufferDrawBuffers(fbo, static_cast<GLsizei>(buffers.size()), buffers.data());
    }
    const GLenum status = glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        WarnOnce(
            fmt::format("A render-target combination is not drawable (framebuffer status 0x{:x}).", status));
        // A failed combination is not cached: each later request builds and checks it again, while
        // the warning appears once per status.
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    s.framebuffers.emplace(std::move(key), fbo);
    return fbo;
}

bool IsScreen(const RenderTargetIdentifier& id) {
    // Without a camera, or with one that has no target texture, the camera target is the display.
    // In exactly these cases Resolve returns null for it, so callers have to ask here before they
    // treat null as a missing texture.
    return id.kind == RenderTargetIdentifier::Kind::CameraTarget &&
           (!S().camera || !S().camera->targetTexture);
}

// The pass state plus the depth bias the current pass asked for. A draw into the screen that uses depth
// needs the screen's pending depth clear first.
void ApplyState(const RenderStateSource& st, const DrawValueSources& src, const Shader& shader) {
    const bool usesDepth = GraphicsBackend::ApplyRenderState(st, src, shader);
    if (usesDepth && S().target.screen) {
        if (Display* display = Display::Current()) display->ResolveClear(false, true);
    }
    if (S().slopeBias != 0.0f || S().depthBias != 0.0f) {
        GlStateCache::Enable(GL_POLYGON_OFFSET_FILL, true);
        // The slope factor goes first, as in glPolygonOffset, which is the reverse of the
        // parameter order of SetDepthBias.
        GlStateCache::PolygonOffset(S().slopeBias, S().depthBias);
    } else {
        // Switched off explicitly, because the GL state outlives the draw and a bias from an
        // earlier shadow pass would otherwise shift this one.
        GlStateCache::Enable(GL_POLYGON_OFFSET_FILL, false);
    }
}

// Binds each shader storage block of the program to the buffer set under its name (the draw's values first,
// then the material's), at the block's own index as binding point. A block without a buffer is left unbound.
void BindStorageBlocks(GLuint program, const PropertySheet& draw, const Material& material) {
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof(name),
                                 &length, name);
        const int id = Shader::PropertyToID(std::string_view(name, static_cast<std::size_t>(length)));
        const std::shared_ptr<GraphicsBuffer>* buffer = draw.FindBuffer(id);
        if (!buffer) buffer = material.properties().FindBuffer(id);
        if (!buffer || !*buffer) continue;
        const GLuint gl = (*buffer)->EnsureGpu();
        if (gl == 0) continue;
        // The block index doubles as the binding point, so block 2 reads from binding 2 and two
        // blocks of one program never share a binding.
        glShaderStorageBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i), gl);
    }
}

// Binds the material's pass for a draw; false (counted as skipped) when it cannot be drawn.
bool BindPass(Material& material, int pass, const PropertySheet& draw) {
    const std::shared_ptr<Shader>& shader = material.shader();
    if (!shader) {
        WarnOnce("Material '" + material.name + "' has no shader; its draws are skipped.");
        return false;
    }
    // A negative pass is an error at this level. The -1 that stands for every pass is expanded by
    // DrawMesh before it gets here.
    if (pass < 0 || pass >= shader->passCount()) {
        WarnOnce(fmt::format("Shader '{}' has no pass {}; the draw is skipped.", shader->name(), pass));
        return false;
    }
    // Reused from call to call so that choosing a variant need not build a new list for each draw.
    static thread_local KeywordList keywords;
    shader->SelectVariant(pass, material.shaderKeywords(), keywords);
    Variant* variant = nullptr;
    std::string error;
    if (!GraphicsBackend::EnsureVariant(*shader, pass, keywords, variant, &error) || !variant ||
        variant->failed) {
        WarnOnce(fmt::format("Shader '{}' pass {} does not compile: {}", shader->name(), pass, error));
        return false;
    }
    GlStateCache::UseProgram(variant->program);
    // The block lookup queries the program by name on every call, so draws with no buffer in
    // either sheet skip it.
    if (draw.HasBuffers() || material.properties().HasBuffers())
        BindStorageBlocks(variant->program, draw, material);
    const DrawValueSources src{draw, material, GlobalPropertySheet()};
    ApplyState(shader->source().passes[static_cast<std::size_t>(pass)].state, src, *shader);
    GraphicsBackend::BindUniforms(*variant, src, *shader, nullptr);
    return true;
}

GLenum Mode(MeshTopology topology) {
    switch (topology) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::LineStrip:
            return GL_LINE_STRIP;
        case MeshTopology::Points:
            return GL_POINTS;
        case MeshTopology::Triangles:
            break;
    }
    // Triangles leaves the switch to end here, so a value outside the enum is drawn as triangles
    // too.
    return GL_TRIANGLES;
}

void PutObjectMatrices(PropertySheet& sheet, const Matrix4x4& objectToWorld) {
    static const int objectToWorldId = Shader::PropertyToID("_ObjectToWorld");
    static const int worldToObjectId = Shader::PropertyToID("_WorldToObject");
    sheet.SetMatrix(objectToWorldId, objectToWorld);
    sheet.SetMatrix(worldToObjectId, objectToWorld.inverse());
}

// The sheet one draw binds: its own values (a renderer's property block, a command's properties) plus what
// the draw puts on top, the object matrices and, in lit lists, the light indices. Draws without values of
// their own, nearly all of them, share one sheet per kind whose keys stay in place from draw to draw, so
// they allocate nothing; the others get a copy of their values in a reused sheet. Valid until the next
// call.
PropertySheet& DrawSheet(const PropertySheet* own, bool lit) {
    State& s = S();
    if (own && !own->empty()) {
        // Assigning replaces the whole sheet, so nothing from the previous draw's own values is
        // left in it.
        s.copiedDraw = *own;
        return s.copiedDraw;
    }
    return lit ? s.litDraw : s.plainDraw;
}

// One submesh draw; instanced when instanceCount > 0, and through the indirect record `record` of `arguments`
// (index count, instance count, first index, base vertex, base instance) when it is given. `instancesOut`
// gets the instances drawn.
bool DrawSubmesh(Mesh& mesh, int submesh, Material& material, int pass, const PropertySheet& draw,
                 int instanceCount = 0, GraphicsBuffer* arguments = nullptr, int record = 0,
                 uint64_t* instancesOut = nullptr) {
    // These checks come before anything is bound, so a submesh that is out of range or empty
    // leaves the GL state untouched. The caller counts each false as a skipped draw.
    if (submesh < 0 || submesh >= mesh.subMeshCount()) return false;
    const SubMeshDescriptor& d = mesh.GetSubMesh(submesh);
    if (d.indexCount == 0) return false;
    GLuint argumentBuffer = 0;
    if (arguments) {
        constexpr uint64_t kRecord = sizeof(GraphicsBuffer::IndirectDrawIndexedArgs);
        // The buffer has to hold the record completely: record 2 needs room for three records. The
        // sum is done in 64 bits so that a large record number cannot wrap around and pass.
        if (arguments->target() != GraphicsBuffer::Target::IndirectArguments || record < 0 ||
            arguments->sizeBytes() < (static_cast<uint64_t>(record) + 1) * kRecord)
            return false;
        argumentBuffer = arguments->EnsureGpu();
        if (argumentBuffer == 0) return false;
    }
    if (!BindPass(material, pass, draw)) return false;
    if (!mesh.BindForDraw()) return false;
    const bool wide = mesh.indexFormat() == IndexFormat::UInt32;
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // GL takes the start as a byte offset into the index buffer: indexStart 300 is byte 600 with
    // 16-bit indices and byte 1200 with 32-bit ones.
    const std::size_t offset = static_cast<std::size_t>(d.indexStart) * (wide ? 4u : 2u);
    // Meshes wind their front faces clockwise; everything else (full-screen triangles) keeps GL's default.
    GraphicsBackend::SetFrontFace(true);
    uint64_t instances = 1;
    if (argumentBuffer != 0) {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, argumentBuffer);
        const std::size_t at =
            static_cast<std::size_t>(record) * sizeof(GraphicsBuffer::IndirectDrawIndexedArgs);
        // With an indirect buffer bound, the pointer argument is a byte offset into that buffer.
        // Index range, base vertex and instance count come from the record; the submesh supplies
        // only the topology here.
        glDrawElementsIndirect(Mode(d.topology), type, reinterpret_cast<const void*>(at));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        const GraphicsBuffer::IndirectDrawIndexedArgs args = arguments->ArgumentsAt(record);
        instances = args.instanceCount;
        if (d.topology == MeshTopology::Triangles)
            S().triangles += static_cast<uint64_t>(args.indexCountPerInstance / 3) * instances;
        // Only the indirect branch writes this output. DrawRendererList reads it just for items
        // that have an argument buffer.
        if (instancesOut) *instancesOut = instances;
        return true;
    } else if (instanceCount > 0) {
        glDrawElementsInstancedBaseVertex(Mode(d.topology), d.indexCount, type,
                                          reinterpret_cast<const void*>(offset), instanceCount, d.baseVertex);
        instances = static_cast<uint64_t>(instanceCount);
    } else {
        glDrawElementsBaseVertex(Mode(d.topology), d.indexCount, type, reinterpret_cast<const void*>(offset),
                                 d.baseVertex);
    }
    // The division drops an incomplete last triangle, as GL does: 10 indices in 5 instances count
    // as 3 * 5 = 15 triangles. Lines and points add nothing.
    if (d.topology == MeshTopology::Triangles)
        S().triangles += static_cast<uint64_t>(d.indexCount / 3) * instances;
    return true;
}

}  // namespace

void BeginCamera(Camera* camera) {
    // Kept as a plain pointer that IsScreen and Resolve read later, so the camera must stay alive
    // until the next BeginCamera. Null is allowed and makes the camera target mean the display.
    S().camera = camera;
    // Each camera binds its own targets. The framebuffer cache stays: it is dropped when a target texture
    // is deleted (FramebufferFor).
    S().target = Target{};
}

std::shared_ptr<Texture> Resolve(const RenderTargetIdentifier& id) {
    switch (id.kind) {
        case RenderTargetIdentifier::Kind::None:
            return nullptr;
        case RenderTargetIdentifier::Kind::Texture:
            return id.texture;
        case RenderTargetIdentifier::Kind::GraphTexture:
            // A graph handle has a texture only in the graph that is executing, so such
            // identifiers have to be resolved during the replay and not when the command is
            // recorded.
            return RenderGraph::ResolveExecuting(id.handle);
        case RenderTargetIdentifier::Kind::CameraTarget:
            return S().camera ? S().camera->targetTexture : nullptr;
    }
    return nullptr;
}

void PushDebugGroup(const std::string& name) {
    if (!Ready()) return;
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(name.size()), name.data());
    ++S().groupDepth;
}

void PopDebugGroup() {
    // Popping more groups than were pushed is a GL stack underflow error, so a surplus EndSample
    // is ignored.
    if (!Ready() || S().groupDepth == 0) return;
    glPopDebugGroup();
    --S().groupDepth;
}

void SetRenderTarget(const command::SetRenderTarget& c) {
    if (!Ready()) return;
    State& s = S();
    s.boundColors.clear();
    s.boundDepth = nullptr;
    Target target;
    // The screen works only as the single colour target or as a depth target alone. Among several
    // colours it resolves to null below and is left out with a warning.
    const bool screenColor = c.colors.size() == 1 && IsScreen(c.colors[0]);
    const bool screenDepth = c.colors.empty() && IsScreen(c.depth);
    if (screenColor || screenDepth) {
        // The window or the offscreen framebuffer of the display, with its own depth buffer.
        Display* display = Display::Current();
        target.framebuffer = display ? display->DefaultFramebuffer() : 0;
        target.width = display ? display->Width() : 0;
        target.height = display ? display->Height() : 0;
        target.valid = display != nullptr;
        target.screen = true;
        if (display) {
            // The frame's clear is done now unless this bind says the old content does not matter.
            if (screenColor) {
                const RenderBufferLoadAction load =
                    c.colorLoad.empty() ? RenderBufferLoadAction::Load : c.colorLoad[0];
                // The discard has to come before the resolve. In the other order the pending clear
                // would be carried out first, although this bind is about to replace the content.
                if (load != RenderBufferLoadAction::Load) display->DiscardClear(true, false);
                display->ResolveClear(true, false);
            } else {
                if (c.depthLoad != RenderBufferLoadAction::Load) display->DiscardClear(false, true);
                display->ResolveClear(false, true);
            }
        }
    } else {
        std::vector<GLuint> colors;
        for (const RenderTargetIdentifier& id : c.colors) {
            std::shared_ptr<Texture> t = Resolve(id);
            if (!t) {
                WarnOnce(
                    "A colour render target is missing or is the screen among several targets; skipped.");
                continue;
            }
            if (dynamic_cast<RenderTexture*>(t.get()) == nullptr) {
                WarnOnce("Only render textures can be drawn into ('" + t->name + "' is not one).");
                continue;
            }
            const GLuint name = GlName(*t);
            if (name == 0) continue;
            colors.push_back(name);
            // Appended together with the GL name, so an index in boundColors is also the
            // attachment and draw buffer index. The deferred clears below rely on that.
            s.boundColors.push_back(t.get());
            target.width = t->width();
            target.height = t->height();
        }
        GLuint depth = 0;
        if (!c.depth.IsNone()) {
            std::shared_ptr<Texture> t = Resolve(c.depth);
            if (t && dynamic_cast<DepthTexture*>(t.get())) {
                depth = GlName(*t);
                if (depth != 0) s.boundDepth = t.get();
                // The viewport size comes from the last accepted colour target; the depth target
                // sets it only when there is no colour.
                if (colors.empty()) {
                    target.width = t->width();
                    target.height = t->height();
                }
            } else {
                WarnOnce("A depth render target is not a depth texture; drawing without depth.");
            }
        }
        // If neither a colour nor a depth texture is left, the target stays invalid, and draws are
        // counted as skipped until a later bind succeeds.
        if (!colors.empty() || depth != 0) {
            target.framebuffer = FramebufferFor(colors, depth);
            target.valid = target.framebuffer != 0;
        }
    }
    // Stored even when invalid, so that later draws are skipped and do not land in the previously
    // bound target.
    s.target = target;
    if (!target.valid) return;
    // A software renderer hands its queued work to its threads whenever the target changes: count each
    // change.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (static_cast<GLuint>(bound) != target.framebuffer) ++s.targetSwitches;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    // Clears put off until now: done with this bind rather than with a target of their own.
    float rgba[4];
    for (std::size_t i = 0; i < s.boundColors.size(); ++i) {
        if (!GraphicsBackend::TakePendingClear(*s.boundColors[i], rgba)) continue;
        // Buffer clears obey the scissor rectangle and the write masks. State left over from an
        // earlier draw could limit the clear to part of the target or suppress it, so both are
        // reset first.
        GlStateCache::Enable(GL_SCISSOR_TEST, false);
        GlStateCache::ColorMaskOn(static_cast<GLuint>(i));
        glClearBufferfv(GL_COLOR, static_cast<GLint>(i), rgba);
    }
    if (s.boundDepth && GraphicsBackend::TakePendingClear(*s.boundDepth, rgba)) {
        // The colour that TakePendingClear hands back is not used for depth; a deferred depth
        // clear writes the far depth 1.
        const float one = 1.0f;
        GlStateCache::Enable(GL_SCISSOR_TEST, false);
        GlStateCache::DepthMask(true);
        glClearBufferfv(GL_DEPTH, 0, &one);
    }
    s.boundColors.clear();
    s.boundDepth = nullptr;
    // Clear actions of the attachments.
    for (std::size_t i = 0; i < c.colorLoad.size(); ++i) {
        // These run after the deferred clears, so a Clear action decides the final content. It
        // carries no colour of its own and writes transparent black; another colour needs a
        // ClearRenderTarget command.
        if (c.colorLoad[i] != RenderBufferLoadAction::Clear) continue;
        const float black[4] = {0, 0, 0, 0};
        GlStateCache::ColorMaskOn(static_cast<GLuint>(i));
        glClearBufferfv(GL_COLOR, static_cast<GLint>(i), black);
    }
    if (c.depthLoad == RenderBufferLoadAction::Clear && !c.depth.IsNone()) {
        const float one = 1.0f;
        GlStateCache::DepthMask(true);
        glClearBufferfv(GL_DEPTH, 0, &one);
    }
}

void SetViewport(const Rect& rect) {
    if (!Ready() || !S().target.valid) return;
    // The casts cut fractions off, so an x of 10.7 becomes 10. GL counts y from the bottom edge.
    // The viewport holds until the next successful SetRenderTarget, which sets it back to the
    // whole target.
    glViewport(static_cast<GLint>(rect.x), static_cast<GLint>(rect.y), static_cast<GLsizei>(rect.width),
               static_cast<GLsizei>(rect.height));
}

void Clear(const command::ClearRenderTarget& c) {
    if (!Ready() || !S().target.valid) return;
    if (S().target.screen) {
        // This clear replaces the screen's pending one for the parts it covers. If that stayed
        // pending, a later resolve would wipe out what had been drawn in the meantime. A part that
        // is not cleared here keeps its pending clear.
        if (Display* display = Display::Current()) display->DiscardClear(c.clearColor, c.clearDepth);
    }
    GLint drawBuffers = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    GlStateCache::Enable(GL_SCISSOR_TEST, false);
    if (c.clearColor) {
        const float color[4] = {c.color.r, c.color.g, c.color.b, c.color.a};
        for (GLint i = 0; i < std::min(drawBuffers, 8); ++i) {
            GLint attached = GL_NONE;
            // Asks the bound framebuffer which draw buffers are in use. A depth-only target
            // reports GL_NONE for each, so a colour clear does nothing there.
            glGetIntegerv(GL_DRAW_BUFFER0 + i, &attached);
            if (attached == GL_NONE) continue;
            GlStateCache::ColorMaskOn(static_cast<GLuint>(i));
            glClearBufferfv(GL_COLOR, i, color);
        }
    }
    if (c.clearDepth) {
        // With depth writes masked off by an earlier pass, the depth clear would have no effect.
        GlStateCache::DepthMask(true);
        glClearBufferfv(GL_DEPTH, 0, &c.depth);
    }
}

void Copy(const command::CopyTexture& c) {
    if (!Ready()) {
        ++S().skipped;
        return;
    }
    std::shared_ptr<Texture> from = Resolve(c.source);
    std::shared_ptr<Texture> to = Resolve(c.destination);
    if (!from || !to) {
        WarnOnce("A texture copy has a missing (or screen) end; skipped.");
        return;
    }
    // Only size and being depth or colour are compared here. Two colour textures of different
    // formats pass this test, so matching formats remain the caller's duty.
    if (from->width() != to->width() || from->height() != to->height() ||
        (from->graphicsFormat() == GraphicsFormat::D32_SFloat) !=
            (to->graphicsFormat() == GraphicsFormat::D32_SFloat)) {
        WarnOnce("A texture copy between '" + from->name + "' and '" + to->name +
                 "' does not match in size or kind.");
        return;
    }
    const GLuint src = GlName(*from);
    const GLuint dst = GlName(*to);
    if (src == 0 || dst == 0) return;
    // The copy overwrites the whole destination. A clear still pending for it would otherwise be
    // carried out at its next bind and erase the copied image.
    GraphicsBackend::CancelClear(*to);
    // Drawn rather than copied directly: the software renderer would first wait for every queued draw.
    const bool depth = to->graphicsFormat() == GraphicsFormat::D32_SFloat;
    const GLuint framebuffer = depth ? FramebufferFor({}, dst) : FramebufferFor({dst}, 0);
    if (GraphicsBackend::DrawExactCopy(*from, framebuffer, depth, to->width(), to->height())) {
        S().targetSwitches += 2;  // to the copy's target and back
        return;
    }
    // Counts only the direct copies made when DrawExactCopy declines; copies made by drawing show
    // up as two target switches.
    ++S().copies;
    glCopyImageSubData(src, GL_TEXTURE_2D, 0, 0, 0, 0, dst, GL_TEXTURE_2D, 0, 0, 0, 0, from->width(),
                       from->height(), 1);
}

void SetDepthBias(float bias, float slopeBias) {
    // No GL call here: the values are stored and ApplyState applies them with each following pass.
    // They stay in force across targets and cameras until they are set again, and 0, 0 turns the
    // bias off.
    S().depthBias = bias;
    S().slopeBias = slopeBias;
}

void DrawProcedural(const command::DrawProcedural& c) {
    State& s = S();
    if (!Ready() || !s.target.valid || !c.material || c.vertexCount <= 0) {
        ++s.skipped;
        return;
    }
    PropertySheet& draw = DrawSheet(&c.properties, false);
    // Written after the draw's own values are in the sheet, so the command's matrix wins over a
    // property of the same name.
    PutObjectMatrices(draw, c.matrix);
    if (!BindPass(*c.material, c.pass, draw)) {
        ++s.skipped;
        return;
    }
    if (s.emptyVao == 0) glCreateVertexArrays(1, &s.emptyVao);
    GraphicsBackend::SetFrontFace(false);
    GlStateCache::BindVertexArray(s.emptyVao);
    // An instance count of 0 or less is drawn as one instance, and the triangle count below uses
    // the same rule: 6 vertices with count 0 give 2 triangles.
    glDrawArraysInstanced(Mode(c.topology), 0, c.vertexCount, std::max(1, c.instanceCount));
    if (c.topology == MeshTopology::Triangles)
        s.triangles +=
            static_cast<uint64_t>(c.vertexCount / 3) * static_cast<uint64_t>(std::max(1, c.instanceCount));
    ++s.draws;
}

void DrawMesh(const command::DrawMesh& c) {
    State& s = S();
    if (!Ready() || !s.target.valid || !c.mesh || !c.material) {
        ++s.skipped;
        return;
    }
    PropertySheet& draw = DrawSheet(&c.properties, false);
    PutObjectMatrices(draw, c.matrix);
    // Any negative pass means all passes: with 3 passes the loop runs from 0 to 2. Each pass
    // counts as its own draw or skip, and one that fails does not stop the rest. The sheet is
    // shared by all of them, as nothing in the loop asks DrawSheet for another.
    const int first = c.pass < 0 ? 0 : c.pass;
    const int last = c.pass < 0 ? c.material->passCount() - 1 : c.pass;
    for (int pass = first; pass <= last; ++pass) {
        if (DrawSubmesh(*c.mesh, c.submesh, *c.material, pass, draw)) {
            ++s.draws;
        } else {
            ++s.skipped;
        }
    }
}

void DrawRendererList(const command::DrawRendererList& c) {
    State& s = S();
    if (!Ready() || !s.target.valid) {
        // Each item counts as one skipped draw, so the drawn and skipped totals still add up to
        // the list's length.
        s.skipped += c.list.size();
        return;
    }
    static const int lightCountId = Shader::PropertyToID("_LightIndexCount");
    static const int lightIndicesId = Shader::PropertyToID("_LightIndices");
    static const int layersId = Shader::PropertyToID("_ObjectRenderingLayers");
    const bool lights = HasFlag(c.list.rendererConfiguration(), PerObjectData::LightIndices);
    for (const RendererListItem& item : c.list.items()) {
        // A renderer's property block comes before the item's own properties, which are used only
        // for items without a renderer.
        PropertySheet& draw = DrawSheet(item.renderer     ? &item.renderer->propertyBlock()
                                        : item.properties ? item.properties
                                                          : nullptr,
                                        lights);
        PutObjectMatrices(draw, item.localToWorld);
        // The renderer's rendering layers as the bit pattern of a float (shaders read floatBitsToUint).
        if (item.renderer) draw.SetFloat(layersId, std::bit_cast<float>(item.renderer->renderingLayerMask));
        if (lights) {
            // Eight indices fit, four to a vector, and -1 marks a free slot. Lights 2, 7, 9, 4, 1
            // become (2, 7, 9, 4) and (1, -1, -1, -1) with a count of 5; a ninth light is dropped.
            Vector4 packed[2] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
            for (std::size_t i = 0; i < std::min<std::size_t>(item.lightIndices.size(), 8); ++i) {
                packed[i / 4][static_cast<int>(i % 4)] = static_cast<float>(item.lightIndices[i]);
            }
            // Written for every item of a lit list, even with no lights, because the shared sheet
            // still holds the values of the item before.
            draw.SetInt(lightCountId, static_cast<int>(std::min<std::size_t>(item.lightIndices.size(), 8)));
            draw.SetVectorArray(lightIndicesId, packed);
        }
        uint64_t instances = 0;
        if (item.mesh && item.material &&
            DrawSubmesh(*item.mesh, item.submesh, *item.material, item.pass, draw, item.instanceCount,
                        item.arguments, item.argumentsRecord, &instances)) {
            ++s.draws;
            // Only indirect draws are reported, with the instance count from their argument
            // record.
            if (item.arguments)
                TransientDraws::executed().push_back({item.tag, item.label, item.material->name,
                                                      item.argumentsRecord,
                                                      static_cast<uint32_t>(instances)});
        } else {
            ++s.skipped;
        }
    }
}

uint64_t drawCount() {
    return S().draws;
}
uint64_t skippedDrawCount() {
    return S().skipped;
}
uint64_t triangleCount() {
    return S().triangles;
}
uint64_t targetSwitchCount() {
    return S().targetSwitches;
}
uint64_t copyCount() {
    return S().copies;
}

}  // namespace eng::gpu
