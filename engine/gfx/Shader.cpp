/*
 * Loads shaders, finds them by name, picks keyword variants, and holds the process-wide tables for
 * property ids, global keywords and global property values. Find fills the library from the shader
 * folder on first use; each file goes through Load and FromSource to the parser, and the
 * constructor turns the declared property names into ids. At draw time SelectVariant combines a
 * caller's local keywords with the global set. The tables are plain statics without locks, so they
 * must not be changed from two threads at once.
 */
#include "engine/gfx/Shader.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/platform/Paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace eng {
namespace {

// The two members are inverses: names[id] is the text whose entry in ids is that id. Entries are
// only added, so an id held elsewhere stays valid.
struct IdTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

// The tables below are leaked on purpose: resources freed during static destruction may still look at them.
IdTable& Ids() {
    static IdTable* table = new IdTable;
    return *table;
}

PropertySheet& Globals() {
    static PropertySheet* sheet = new PropertySheet;
    return *sheet;
}

// std::less<> lets find and count take a string_view without building a string first. The set's
// order is also what makes EnabledGlobalKeywords sorted.
std::set<std::string, std::less<>>& GlobalKeywords() {
    static auto* keywords = new std::set<std::string, std::less<>>;
    return *keywords;
}

struct Library {
    bool scanned = false;
    std::unordered_map<std::string, std::shared_ptr<Shader>> byName;
};

Library& TheLibrary() {
    static Library* library = new Library;
    return *library;
}

void ScanShaderFolder(Library& library) {
    // Set before any early return, so a missing folder is warned about once and not at every Find.
    // ClearCache resets it.
    library.scanned = true;
    const std::filesystem::path folder = Paths::ContentPath() / "shaders";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Warning(fmt::format("No shader folder at {}.", folder.string()));
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".shader") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order. Sorting by path makes the same file win each time
    // when two declare one name.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string error;
        std::shared_ptr<Shader> shader = Shader::Load(path, &error);
        if (!shader) {
            Log::Error(fmt::format("Shader file skipped: {}", error));
            continue;
        }
        if (library.byName.count(shader->name()) != 0) {
            Log::Warning(fmt::format("Shader '{}' is declared again in {}; the first one is kept.",
                                     shader->name(), path.string()));
            continue;
        }
        library.byName.emplace(shader->name(), std::move(shader));
    }
}

}  // namespace

// propertyIds_ runs parallel to source_.properties: entry i of one belongs to entry i of the
// other, and FindProperty depends on that.
Shader::Shader(ShaderSource source) : source_(std::move(source)) {
    propertyIds_.reserve(source_.properties.size());
    for (const ShaderPropertySource& p : source_.properties) propertyIds_.push_back(PropertyToID(p.name));
}

// The backend gets each variant while the object still exists; the map frees the objects
// afterwards. The destructor lives here because the header only declares Variant, and unique_ptr
// needs the full type to delete it.
Shader::~Shader() {
    for (auto& [key, variant] : variants_) GraphicsBackend::DestroyVariant(*variant);
}

std::shared_ptr<Shader> Shader::FromSource(std::string_view text, std::string_view origin,
                                           std::string* error) {
    std::optional<ShaderSource> source = ParseShaderSource(text, origin, error);
    if (!source) return nullptr;
    // The constructor is private, so make_shared cannot call it.
    return std::shared_ptr<Shader>(new Shader(std::move(*source)));
}

std::shared_ptr<Shader> Shader::Load(const std::filesystem::path& path, std::string* error) {
    // Binary mode passes the bytes through unchanged; the parser itself drops the carriage return
    // at a line's end.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = fmt::format("{}: cannot be opened", path.string());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromSource(text.str(), path.string(), error);
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    Library& library = TheLibrary();
    if (!library.scanned) ScanShaderFolder(library);
    auto it = library.byName.find(std::string(name));
    return it == library.byName.end() ? nullptr : it->second;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    Library& library = TheLibrary();
    // The folder is read first so that the assignment below replaces a file's shader of the same
    // name. A scan that ran later would instead find the name taken and warn about the file.
    if (!library.scanned) ScanShaderFolder(library);
    library.byName[shader->name()] = std::move(shader);
}

// Shaders that callers still hold stay alive, but the next Find returns a new object for the same
// file, not the one they hold.
void Shader::ClearCache() {
    Library& library = TheLibrary();
    library.byName.clear();
    library.scanned = false;
}

int Shader::FindPass(std::string_view passName) const {
    for (std::size_t i = 0; i < source_.passes.size(); ++i) {
        if (source_.passes[i].name == passName) return static_cast<int>(i);
    }
    return -1;
}

// A pass index out of range gives an empty view, which differs from the default given to an
// existing pass whose tag is missing or empty.
std::string_view Shader::LightMode(int pass) const {
    if (pass < 0 || pass >= passCount()) return {};
    const std::string_view tag = source_.passes[static_cast<std::size_t>(pass)].Tag("LightMode");
    return tag.empty() ? std::string_view("SRPDefaultUnlit") : tag;
}

const ShaderPropertySource* Shader::FindProperty(int propertyId) const {
    for (std::size_t i = 0; i < propertyIds_.size(); ++i) {
        if (propertyIds_[i] == propertyId) return &source_.properties[i];
    }
    return nullptr;
}

KeywordList Shader::SelectVariant(int pass, std::span<const std::string> localKeywords) const {
    KeywordList chosen;
    SelectVariant(pass, localKeywords, chosen);
    return chosen;
}

// For a set of none, A and B with A enabled locally and B globally, A is picked because it comes
// first in the set; being local gives no priority. If B comes before A in the set, B is picked. A
// bad pass index leaves `out` empty.
void Shader::SelectVariant(int pass, std::span<const std::string> localKeywords, KeywordList& out) const {
    std::size_t count = 0;
    if (pass >= 0 && pass < passCount()) {
        const auto& globals = GlobalKeywords();
        for (const KeywordSetSource& set : source_.passes[static_cast<std::size_t>(pass)].keywordSets) {
            // Needs a set with at least one entry, which the parser guarantees. This first entry
            // stands when no keyword of the set is enabled.
            const std::string* pick = &set.keywords.front();
            for (const std::string& keyword : set.keywords) {
                if (keyword.empty()) continue;
                const bool local =
                    std::find(localKeywords.begin(), localKeywords.end(), keyword) != localKeywords.end();
                if (local || globals.count(keyword) != 0) {
                    pick = &keyword;
                    break;
                }
            }
            if (pick->empty()) continue;
            if (count < out.size()) {
                out[count].assign(*pick);
            } else {
                out.push_back(*pick);
            }
            ++count;
        }
    }
    // Drops strings left over from an earlier, longer selection. Sorting and removing duplicates
    // then gives one list per choice, whatever the order of the sets and even if two sets picked
    // the same keyword.
    out.resize(count);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool Shader::WarmUp(int pass, const KeywordList& keywords, std::string* error) {
    Variant* variant = nullptr;
    return GraphicsBackend::EnsureVariant(*this, pass, keywords, variant, error);
}

// An entry can be in the map and still not count: its program may be 0, or it may belong to an
// earlier device generation.
std::size_t Shader::CompiledVariantCount() const {
    std::size_t count = 0;
    for (const auto& [key, variant] : variants_) {
        if (variant->program != 0 && variant->generation == GraphicsDevice::Generation()) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// Property ids

int Shader::PropertyToID(std::string_view propertyName) {
    IdTable& table = Ids();
    auto it = table.ids.find(std::string(propertyName));
    if (it != table.ids.end()) return it->second;
    // The new id is the next free index in names: the first name gets 0, the second 1. The size
    // must be read before the name is appended.
    const int id = static_cast<int>(table.names.size());
    table.names.emplace_back(propertyName);
    table.ids.emplace(std::string(propertyName), id);
    return id;
}

// The reference points into the names vector, so copy the text if a new name may be added by
// PropertyToID while it is in use.
const std::string& Shader::PropertyName(int id) {
    static const std::string empty;
    const IdTable& table = Ids();
    if (id < 0 || static_cast<std::size_t>(id) >= table.names.size()) return empty;
    return table.names[static_cast<std::size_t>(id)];
}

// ---------------------------------------------------------------------------------------------------------------
// Global keywords

void Shader::EnableKeyword(std::string_view keyword) {
    if (!keyword.empty()) GlobalKeywords().emplace(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    auto& keywords = GlobalKeywords();
    auto it = keywords.find(keyword);
    if (it != keywords.end()) keywords.erase(it);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    return GlobalKeywords().count(keyword) != 0;
}

std::vector<std::string> Shader::EnabledGlobalKeywords() {
    const auto& keywords = GlobalKeywords();
    return {keywords.begin(), keywords.end()};
}

// ---------------------------------------------------------------------------------------------------------------
// The global property store

void Shader::SetGlobalFloat(int id, float value) {
    Globals().SetFloat(id, value);
}
void Shader::SetGlobalInt(int id, int value) {
    Globals().SetInt(id, value);
}
void Shader::SetGlobalVector(int id, const Vector4& value) {
    Globals().SetVector(id, value);
}
void Shader::SetGlobalColor(int id, const Color& value) {
    Globals().SetColor(id, value);
}
void Shader::SetGlobalMatrix(int id, const Matrix4x4& value) {
    Globals().SetMatrix(id, value);
}
void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> texture) {
    Globals().SetTexture(id, std::move(texture));
}
void Shader::SetGlobalVectorArray(int id, std::span<const Vector4> values) {
    Globals().SetVectorArray(id, values);
}
void Shader::SetGlobalFloatArray(int id, std::span<const float> values) {
    Globals().SetFloatArray(id, values);
}
void Shader::SetGlobalMatrixArray(int id, std::span<const Matrix4x4> values) {
    Globals().SetMatrixArray(id, values);
}

// An unset id and a stored kind that ToFloat rejects both give 0, so use HasGlobal to tell unset
// from zero.
float Shader::GetGlobalFloat(int id) {
    float out = 0.0f;
    const auto* v = Globals().Find(id);
    return v && PropertySheet::ToFloat(*v, out) ? out : 0.0f;
}

int Shader::GetGlobalInt(int id) {
    int out = 0;
    const auto* v = Globals().Find(id);
    return v && PropertySheet::ToInt(*v, out) ? out : 0;
}

Vector4 Shader::GetGlobalVector(int id) {
    Vector4 out;
    const auto* v = Globals().Find(id);
    return v && PropertySheet::ToVector(*v, out) ? out : Vector4::zero();
}

// Reads through the vector getter, so an unset colour has alpha 0 as well, not opaque black.
Color Shader::GetGlobalColor(int id) {
    const Vector4 v = GetGlobalVector(id);
    return {v.x, v.y, v.z, v.w};
}

// Unlike the number getters this converts nothing: a value of any other kind also reads as
// identity.
Matrix4x4 Shader::GetGlobalMatrix(int id) {
    if (const auto* v = Globals().Find(id)) {
        if (const auto* m = std::get_if<Matrix4x4>(v)) return *m;
    }
    return Matrix4x4::identity();
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(int id) {
    if (const auto* v = Globals().Find(id)) {
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    }
    return nullptr;
}

// The array getters return copies, so changing the result does not change the store.
std::vector<Vector4> Shader::GetGlobalVectorArray(int id) {
    if (const auto* v = Globals().Find(id)) {
        if (const auto* a = std::get_if<std::vector<Vector4>>(v)) return *a;
    }
    return {};
}

std::vector<float> Shader::GetGlobalFloatArray(int id) {
    if (const auto* v = Globals().Find(id)) {
        if (const auto* a = std::get_if<std::vector<float>>(v)) return *a;
    }
    return {};
}

std::vector<Matrix4x4> Shader::GetGlobalMatrixArray(int id) {
    if (const auto* v = Globals().Find(id)) {
        if (const auto* a = std::get_if<std::vector<Matrix4x4>>(v)) return *a;
    }
    return {};
}

bool Shader::HasGlobal(int id) {
    return Globals().Has(id);
}

std::vector<int> Shader::GlobalIds() {
    std::vector<int> ids;
    for (const auto& [id, value] : Globals().values()) ids.push_back(id);
    return ids;
}

// Property ids and the shader library are kept, so ids cached by callers stay right after a reset.
void Shader::ResetGlobals() {
    Globals().Clear();
    GlobalKeywords().clear();
}

// The backend reads the store when it binds a draw's uniforms.
const PropertySheet& GlobalPropertySheet() {
    return Globals();
}

}  // namespace eng
