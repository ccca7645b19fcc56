/*
 * Collects a JSON description of each frame and writes the latest finished one to a file. While
 * reporting is enabled, `BeginFrame` starts a new object, `CaptureGraph` adds one camera entry per
 * call from the graph's last execution, and `EndFrame` publishes the result as the last report.
 * `NoteSample` gathers names between captures, and the next capture takes them. All functions
 * share one static state, and a report still unwritten when the process exits is written by an
 * exit handler.
 */
#include "engine/gfx/pipeline/FrameReport.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/GraphicsFormat.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/scene/TransientDraws.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace eng {

namespace {

// `current` is the frame being filled and `last` the latest finished one. `pending` means that
// `last` has been set by `EndFrame` but not yet written.
struct State {
    bool enabled = false;
    bool pending = false;
    bool atExitRegistered = false;
    std::string path;
    nlohmann::ordered_json current;
    nlohmann::ordered_json last;
    std::vector<std::string> samples;
};

State& S() {
    static State state;
    return state;
}

// Non-finite numbers are not JSON; they print as null.
nlohmann::ordered_json Number(float v) {
    return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json();
}

nlohmann::ordered_json Vec(const Vector4& v) {
    return {Number(v.x), Number(v.y), Number(v.z), Number(v.w)};
}

nlohmann::ordered_json Mat(const Matrix4x4& m) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    // One flat array in the matrix's own storage order, not nested rows.
    for (float f : m.m) a.push_back(Number(f));
    return a;
}

// Picks the JSON form by the type the property holds. A new type in the value variant needs an
// overload here. Textures are reported by name only, and a null texture prints as null.
nlohmann::ordered_json ValueJson(const PropertySheet::Value& value) {
    struct Visitor {
        nlohmann::ordered_json operator()(float f) const { return Number(f); }
        nlohmann::ordered_json operator()(int i) const { return i; }
        nlohmann::ordered_json operator()(const Vector4& v) const { return Vec(v); }
        nlohmann::ordered_json operator()(const Color& c) const { return Vec({c.r, c.g, c.b, c.a}); }
        nlohmann::ordered_json operator()(const Matrix4x4& m) const { return Mat(m); }
        nlohmann::ordered_json operator()(const std::shared_ptr<Texture>& t) const {
            return t ? nlohmann::ordered_json(t->name) : nlohmann::ordered_json();
        }
        nlohmann::ordered_json operator()(const std::vector<float>& a) const {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (float f : a) j.push_back(Number(f));
            return j;
        }
        nlohmann::ordered_json operator()(const std::vector<Vector4>& a) const {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const Vector4& v : a) j.push_back(Vec(v));
            return j;
        }
        nlohmann::ordered_json operator()(const std::vector<Matrix4x4>& a) const {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const Matrix4x4& m : a) j.push_back(Mat(m));
            return j;
        }
    };
    return std::visit(Visitor{}, value);
}

nlohmann::ordered_json GlobalJson(int id) {
    const PropertySheet::Value* value = GlobalPropertySheet().Find(id);
    return value ? ValueJson(*value) : nlohmann::ordered_json();
}

// Skips the write when reporting was turned off or the last finished frame is already on disk.
void WriteAtExit() {
    if (S().enabled && S().pending) FrameReport::Write();
}

}  // namespace

void FrameReport::Enable(const std::string& path) {
    // Touching the state before `std::atexit` matters: handlers and static destructors run in
    // reverse order, so `WriteAtExit` runs while the state still exists.
    State& s = S();
    s.enabled = true;
    s.path = path;
    // A handler cannot be unregistered, so it is added once, even across `Disable` and later
    // `Enable` calls; those only change the flag and the path.
    if (!s.atExitRegistered) {
        std::atexit(&WriteAtExit);
        s.atExitRegistered = true;
    }
}

// Drops the pending write but keeps the path and the reports, so `last()` still returns the latest
// one.
void FrameReport::Disable() {
    S().enabled = false;
    S().pending = false;
}

bool FrameReport::enabled() {
    return S().enabled;
}
const std::string& FrameReport::path() {
    return S().path;
}

void FrameReport::BeginFrame(int frameNumber) {
    State& s = S();
    if (!s.enabled) return;
    s.current = nlohmann::ordered_json::object();
    s.current["frame"] = frameNumber;
    s.current["cameras"] = nlohmann::ordered_json::array();
}

void FrameReport::EndFrame() {
    State& s = S();
    if (!s.enabled) return;
    // Copied, not moved: a moved-from JSON value is null, and a capture before the next
    // `BeginFrame` would then start over as frame 0.
    s.last = s.current;
    s.pending = true;
}

void FrameReport::CaptureGraph(const RenderGraph& graph) {
    State& s = S();
    if (!s.enabled) return;
    // A graph captured before any `BeginFrame` still gets a frame to go into, numbered 0.
    if (s.current.is_null()) BeginFrame(0);
    nlohmann::ordered_json camera = nlohmann::ordered_json::object();
    camera["name"] = graph.lastExecutionName();
    nlohmann::ordered_json passes = nlohmann::ordered_json::array();
    for (const auto& p : graph.executedPasses())
        passes.push_back({{"name", p.name}, {"skipped", p.skipped}, {"draws", p.draws}});
    camera["passes"] = std::move(passes);
    camera["samples"] = s.samples;
    // Emptied so that each name appears under one camera only. Names noted before this capture
    // belong to this graph, later ones to the next.
    s.samples.clear();
    camera["draws"] = graph.lastDrawCount();
    camera["triangles"] = graph.lastTriangleCount();
    nlohmann::ordered_json indirect = nlohmann::ordered_json::array();
    for (const ExecutedIndirectDraw& r : TransientDraws::executed()) {
        indirect.push_back({{"tag", r.tag},
                            {"mesh", r.label},
                            {"material", r.material},
                            {"command", r.record},
                            {"instances", r.instances}});
    }
    camera["indirectDraws"] = std::move(indirect);
    camera["targetSwitches"] = graph.lastTargetSwitchCount();
    camera["copies"] = graph.lastCopyCount();
    nlohmann::ordered_json textures = nlohmann::ordered_json::array();
    for (const auto& t : graph.executedTextures()) {
        textures.push_back({{"name", t.name},
                            {"width", t.width},
                            {"height", t.height},
                            {"format", std::string(FormatName(t.format))}});
    }
    camera["textures"] = std::move(textures);
    camera["keywords"] = Shader::EnabledGlobalKeywords();
    nlohmann::ordered_json globals = nlohmann::ordered_json::object();
    // Values are read at the moment of capture, so a global that was overwritten earlier shows
    // only its latest value.
    for (int id : Shader::GlobalIds()) globals[Shader::PropertyName(id)] = GlobalJson(id);
    camera["globals"] = std::move(globals);
    s.current["cameras"].push_back(std::move(camera));
}

void FrameReport::NoteSample(const std::string& name) {
    State& s = S();
    if (s.enabled) s.samples.push_back(name);
}

// Falls back to the unfinished frame until the first `EndFrame`, and is null if no frame has
// begun. The reference points into the shared state, so later frames change what it shows.
const nlohmann::ordered_json& FrameReport::last() {
    const State& s = S();
    return s.last.is_null() ? s.current : s.last;
}

bool FrameReport::Write() {
    State& s = S();
    if (s.path.empty()) return false;
    // Written beside the target and renamed afterwards, so that a write that fails early leaves
    // the previous report in place.
    const std::string tmp = s.path + ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) {
            Log::Error("Cannot write the frame report to '" + s.path + "'");
            return false;
        }
        out << last().dump(2) << '\n';
        if (!out) {
            Log::Error("Cannot write the frame report to '" + s.path + "'");
            return false;
        }
    }
    if (std::rename(tmp.c_str(), s.path.c_str()) != 0) {
        Log::Error("Cannot write the frame report to '" + s.path + "'");
        return false;
    }
    // Cleared only on success, so a failed write is tried again at exit if reporting is still
    // enabled.
    s.pending = false;
    return true;
}

}  // namespace eng
