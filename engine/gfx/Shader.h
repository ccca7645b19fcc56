#pragma once
// A shader asset (a parsed file of content/shaders/) with its compiled variants, the property-id table, and
// the global property store that every draw falls back to. Variants are compiled on first use per pass and
// keyword choice and cached for the life of the device. The global store lives in CPU memory and is readable,
// so tests and the frame report can check every global without drawing.

#include "engine/core/Object.h"
#include "engine/gfx/ShaderSource.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Texture;
class GraphicsBackend;

// Keywords chosen for one draw: the enabled keyword of each of the pass's keyword sets, sorted, without
// empties.
using KeywordList = std::vector<std::string>;

class Shader : public Object {
public:
    // Shader from text in our format; null with *error set when it does not parse.
    static std::shared_ptr<Shader> FromSource(std::string_view text, std::string_view origin,
                                              std::string* error);
    // Shader from a file; null with *error set when it cannot be read or parsed.
    static std::shared_ptr<Shader> Load(const std::filesystem::path& path, std::string* error);

    // The shader with this name from content/shaders/*.shader (read once and cached), or one added with
    // Register. Null when no file declares the name; files that fail to parse are logged once and skipped.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Makes a shader findable by its name (replacing one of the same name).
    static void Register(std::shared_ptr<Shader> shader);
    // Forgets the cached files and registered shaders; the next Find reads the folder again.
    static void ClearCache();

    const std::string& name() const { return source_.name; }
    std::string GetName() const override { return source_.name; }
    const ShaderSource& source() const { return source_; }
    int passCount() const { return static_cast<int>(source_.passes.size()); }
    // Index of the pass with this name, or -1.
    int FindPass(std::string_view passName) const;
    // The pass's "LightMode" tag, or "SRPDefaultUnlit" when it has none.
    std::string_view LightMode(int pass) const;
    // The declared property, or null.
    const ShaderPropertySource* FindProperty(int propertyId) const;

    // The keywords a draw of this pass uses: for each keyword set in order, its first entry that is enabled
    // in localKeywords or globally; when none is, the set's first entry (which may be "none").
    KeywordList SelectVariant(int pass, std::span<const std::string> localKeywords) const;
    // The same into `out`, reusing its strings (a draw picks its variant this way every frame).
    void SelectVariant(int pass, std::span<const std::string> localKeywords, KeywordList& out) const;
    // Compiles (or finds cached) the pass's variant. Without a device returns false and sets *error.
    bool WarmUp(int pass, const KeywordList& keywords, std::string* error);
    // Variants compiled so far on the current device.
    std::size_t CompiledVariantCount() const;

    // --- property ids ---
    // A stable id per property name for the life of the process ("_Time" always maps to the same id).
    static int PropertyToID(std::string_view propertyName);
    // The name of an id, or empty for an unknown id.
    static const std::string& PropertyName(int id);

    // --- global keywords ---
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    // Enabled global keywords, sorted.
    static std::vector<std::string> EnabledGlobalKeywords();

    // --- the global property store ---
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalInt(int id, int value);
    static void SetGlobalVector(int id, const Vector4& value);
    // Colours are stored as given (sRGB-authored); shaders receive their rgb converted to linear.
    static void SetGlobalColor(int id, const Color& value);
    static void SetGlobalMatrix(int id, const Matrix4x4& value);
    static void SetGlobalTexture(int id, std::shared_ptr<Texture> texture);
    // Stores a copy of values; a shader array longer than the stored one reads zeros past its end.
    static void SetGlobalVectorArray(int id, std::span<const Vector4> values);
    static void SetGlobalFloatArray(int id, std::span<const float> values);
    static void SetGlobalMatrixArray(int id, std::span<const Matrix4x4> values);

    // Readers: the stored value converted where the kinds are compatible (a float read as int truncates, an
    // int read as float converts); defaults (0, zero vector, clear colour, identity… see each) when unset.
    static float GetGlobalFloat(int id);
    static int GetGlobalInt(int id);
    static Vector4 GetGlobalVector(int id);
    static Color GetGlobalColor(int id);
    // Identity when unset.
    static Matrix4x4 GetGlobalMatrix(int id);
    static std::shared_ptr<Texture> GetGlobalTexture(int id);
    static std::vector<Vector4> GetGlobalVectorArray(int id);
    static std::vector<float> GetGlobalFloatArray(int id);
    static std::vector<Matrix4x4> GetGlobalMatrixArray(int id);
    static bool HasGlobal(int id);
    // Every global's id, in id order (the frame report lists them).
    static std::vector<int> GlobalIds();
    // Drops every global and global keyword (tests start from an empty store).
    static void ResetGlobals();

    ~Shader() override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

private:
    friend class GraphicsBackend;
    explicit Shader(ShaderSource source);

    struct Variant;
    ShaderSource source_;
    std::vector<int> propertyIds_;  // id of each source_.properties entry
    std::map<std::pair<int, std::string>, std::unique_ptr<Variant>> variants_;
    std::uint64_t variantGeneration_ = 0;
};

}  // namespace eng
