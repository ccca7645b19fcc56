/*
 * Issues blits and texture copies through GraphicsBackend, and ties the per-frame graphics work to
 * the player loop. Arguments are checked before any work, and without a device the request is
 * counted as skipped after the destination has been marked created. Install registers two
 * callbacks: one publishes the time at the start of a frame, the other clears transient draws and
 * ages the temporary pool at its end. The draw counters and callback ids live in function-local
 * statics shared by all callers.
 */
#include "engine/gfx/Graphics.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/TransientDraws.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

struct Counters {
    std::uint64_t draws = 0;
    std::uint64_t skipped = 0;
};

// The counts are process-wide; CopyTexture adds to the skipped count but not to the draws.
Counters& TheCounters() {
    static Counters counters;
    return counters;
}

constexpr int kTemporaryIdleFrames = 8;

struct Hooks {
    int time = 0;
    int endFrame = 0;
    // Tells whether the two ids may be removed, so that no id value needs a special meaning.
    bool installed = false;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// 8-bit RGBA in either colour space holds the same bytes; a raw copy between them is allowed.
bool RawCompatible(GraphicsFormat a, GraphicsFormat b) {
    return a == b || (IsColor32Format(a) && IsColor32Format(b));
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest) {
    if (!source || !dest) {
        Log::Error("Blit needs a source and a destination.");
        return;
    }
    if (source.get() == dest.get()) {
        Log::Error(fmt::format("Blit of '{}' onto itself skipped.", dest->name));
        return;
    }
    if (!dest->IsCreated()) dest->Create();
    if (!GraphicsBackend::Ready()) {
        ++TheCounters().skipped;
        return;
    }
    // The formats must be equal here, not just raw compatible: between sRGB and linear, DrawCopy
    // converts the colours while a raw copy would keep the bytes.
    const bool exact = source->width() == dest->width() && source->height() == dest->height() &&
                       source->graphicsFormat() == dest->graphicsFormat() && !dest->mipChain();
    const bool drawn =
        exact ? GraphicsBackend::CopyGpu(*source, *dest) : GraphicsBackend::DrawCopy(*source, *dest);
    if (drawn) ++TheCounters().draws;
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                    Material& material, int pass) {
    if (!dest) {
        Log::Error("Blit needs a destination.");
        return;
    }
    // A null source is allowed and passes this test, since dest is known to be non-null.
    if (source.get() == dest.get()) {
        Log::Error(fmt::format("Blit of '{}' onto itself skipped.", dest->name));
        return;
    }
    const int passes = material.passCount();
    if (pass >= passes || pass < -1 || passes == 0) {
        Log::Error(
            fmt::format("Blit with material '{}': no pass {} (it has {}).", material.name, pass, passes));
        return;
    }
    if (!dest->IsCreated()) dest->Create();
    // With 3 passes, pass -1 gives first 0 and last 2, so 3 draws are made or counted as skipped;
    // pass 1 gives 1 and 1.
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? passes - 1 : pass;
    if (!GraphicsBackend::Ready()) {
        TheCounters().skipped += static_cast<std::uint64_t>(last - first + 1);
        return;
    }
    static const int mainTex = Shader::PropertyToID("_MainTex");
    static const int mainTexTexelSize = Shader::PropertyToID("_MainTex_TexelSize");
    PropertySheet overrides;
    // Without a source there is no override, so "_MainTex" comes from the material or the global
    // sheet.
    if (source) {
        overrides.SetTexture(mainTex, source);
        overrides.SetVector(mainTexTexelSize, source->texelSize());
    }
    for (int p = first; p <= last; ++p) {
        if (GraphicsBackend::DrawFullscreen(*dest, material, p, overrides)) ++TheCounters().draws;
    }
}

bool Graphics::CopyTexture(Texture& source, Texture& dest) {
    if (&source == &dest) {
        Log::Error(fmt::format("CopyTexture of '{}' onto itself skipped.", source.name));
        return false;
    }
    if (source.width() != dest.width() || source.height() != dest.height() ||
        !RawCompatible(source.graphicsFormat(), dest.graphicsFormat())) {
        Log::Error(
            fmt::format("CopyTexture: '{}' ({} x {} {}) and '{}' ({} x {} {}) differ in size or format.",
                        source.name, source.width(), source.height(), FormatName(source.graphicsFormat()),
                        dest.name, dest.width(), dest.height(), FormatName(dest.graphicsFormat())));
        return false;
    }
    bool copied = false;
    auto* from = dynamic_cast<Texture2D*>(&source);
    auto* to = dynamic_cast<Texture2D*>(&dest);
    if (from && to) {
        const auto bytes = from->GetRawData();
        auto target = to->GetRawData();
        // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
        std::memcpy(target.data(), bytes.data(), std::min(bytes.size(), target.size()));
        copied = true;
    }
    if (auto* rt = dynamic_cast<RenderTexture*>(&dest); rt && !rt->IsCreated()) rt->Create();
    if (GraphicsBackend::Ready()) {
        // CopyGpu stands first in the "or" so that it still runs when the CPU texels were already
        // copied.
        copied = GraphicsBackend::CopyGpu(source, dest) || copied;
    } else if (!(from && to)) {
        // Two Texture2D have already had their texels copied on the CPU, so only other pairs count
        // as skipped.
        ++TheCounters().skipped;
    }
    return copied;
}

void Graphics::PublishTime(float t) {
    static const int timeId = Shader::PropertyToID("_Time");
    // At t = 20 this publishes (1, 20, 40, 60).
    Shader::SetGlobalVector(timeId, Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f));
}

void Graphics::EndFrame() {
    TransientDraws::Clear();
    // The frame count moves on before idle temporaries are released, so the frame just finished
    // counts towards their idle time.
    AdvanceTemporaryPoolFrame();
    RenderTexture::ReleaseIdleTemporaries(kTemporaryIdleFrames);
}

void Graphics::Install() {
    Uninstall();  // re-registering is safe, also after the loop forgot its callbacks
    Hooks& hooks = TheHooks();
    // First in the frame, so every callback, Update and draw of the frame sees this frame's time.
    hooks.time = PlayerLoop::AddCallback(
        LoopPhase::EarlyUpdate, [] { PublishTime(Time::time()); }, -1000);
    hooks.endFrame = PlayerLoop::AddCallback(
        LoopPhase::EndOfFrame, [] { EndFrame(); }, 1000);
    hooks.installed = true;
    // Publishes once right away, so draws made before the first EarlyUpdate have a time too.
    PublishTime(Time::time());
}

void Graphics::Uninstall() {
    Hooks& hooks = TheHooks();
    if (!hooks.installed) return;
    PlayerLoop::RemoveCallback(hooks.time);
    PlayerLoop::RemoveCallback(hooks.endFrame);
    // Clearing the ids makes a second Uninstall do nothing.
    hooks = Hooks{};
}

std::uint64_t Graphics::DrawCount() {
    return TheCounters().draws;
}
std::uint64_t Graphics::SkippedDrawCount() {
    return TheCounters().skipped;
}

}  // namespace eng
