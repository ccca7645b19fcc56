/*
 * Turns textures, render textures, shader variants and materials into OpenGL objects and draws
 * with them. GL objects are made on first use, and names from an older device generation are
 * dropped without being deleted. A draw first readies its variant and target and carries out
 * pending clears, then sets render state, program and uniforms, and ends with a three-vertex
 * triangle that needs no vertex buffer. Fixed state goes mostly through GlStateCache, while
 * texture units, uniform bytes and the front face have their own caches here. Clears can be
 * recorded on a texture and carried out later, when its contents are needed. The caches and
 * scratch buffers are shared statics, so the calls belong on the GL thread.
 */
#include "engine/gfx/GraphicsBackend.h"

#include "engine/core/Log.h"
#include "engine/gfx/GlStateCache.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/DepthTexture.h"
#include "engine/math/Mathf.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace eng {
namespace {

// The sized internal format describes storage on the GPU; format and type describe the texels in
// CPU memory during an upload.
struct GlFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
};

// None gives three zeros, which GL does not accept as a storage format, so textures need a real
// format before they get here.
GlFormat ToGl(GraphicsFormat f) {
    switch (f) {
        case GraphicsFormat::R8G8B8A8_SRGB:
            return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case GraphicsFormat::R8G8B8A8_UNorm:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case GraphicsFormat::R16G16B16A16_SFloat:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case GraphicsFormat::R32G32B32A32_SFloat:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case GraphicsFormat::R32_SFloat:
            return {GL_R32F, GL_RED, GL_FLOAT};
        case GraphicsFormat::D32_SFloat:
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
        case GraphicsFormat::None:
            break;
    }
    return {};
}

// Counts the halvings of the longer side down to 1. For 256 x 64 the loop runs for 256, 128, 64,
// 32, 16, 8, 4 and 2, which makes 9 levels with the first.
int MipLevels(int width, int height, bool mipChain) {
    if (!mipChain) return 1;
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

// Objects every draw needs, per device generation. Leaked: the context they live in outlives no static.
struct DeviceObjects {
    std::uint64_t generation = 0;
    GLuint emptyVao = 0;
    GLuint copyProgram = 0;
    GLuint exactColorCopyProgram = 0;
    GLuint exactDepthCopyProgram = 0;
    GLuint exactCopySampler = 0;
    // Shared by the deferred clears: ResolvePendingClear attaches a texture, clears it and
    // detaches it again.
    GLuint clearFramebuffer = 0;
    // std::less<> allows a lookup by string_view without building a std::string for each one.
    std::map<std::string, GLuint, std::less<>> defaults;
};

// A name of 0 means "not made yet", so resetting the struct is enough for users to build their
// objects again in the new context. The struct is overwritten in place, so the returned reference
// keeps pointing at the current set.
DeviceObjects& Objects() {
    static DeviceObjects* objects = new DeviceObjects;
    if (objects->generation != GraphicsDevice::Generation()) {
        *objects = DeviceObjects{};
        objects->generation = GraphicsDevice::Generation();
    }
    return *objects;
}

// Takes a plain int because the value may come from a material property through ResolveState. A
// number outside the enum falls through to GL_ONE.
GLenum BlendFactorGl(int value) {
    switch (static_cast<BlendFactor>(value)) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// A value outside the enum becomes GL_FUNC_ADD, the plain sum.
GLenum BlendOpGl(int value) {
    switch (static_cast<BlendOp>(value)) {
        case BlendOp::Add:
            return GL_FUNC_ADD;
        case BlendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOp::ReverseSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min:
            return GL_MIN;
        case BlendOp::Max:
            return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Disabled maps to GL_ALWAYS to give every enum value an answer, but ApplyRenderState turns the
// test off for it and does not get this far. A value outside the enum becomes GL_LEQUAL.
GLenum CompareGl(int value) {
    switch (static_cast<CompareFunction>(value)) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
        case CompareFunction::Disabled:
            return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

// Programs and shaders have separate log queries, so the flag must match the kind of object passed
// in.
std::string ShaderLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the closing zero in the length and may report 0 for an empty log. At least one
    // byte is kept, and the trailing zeros and newlines are stripped afterwards.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// On success the caller owns the shader object and must delete it. On failure the object is
// already gone, the result is 0 and error holds the log, which has to be read before the delete.
GLuint CompileStage(GLenum kind, const std::string& code, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = code.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = ShaderLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns a linked program owned by the caller, or 0 with error saying which stage or the link
// failed. The stage objects are only needed for linking and are deleted on every path.
GLuint LinkProgram(const std::vector<std::pair<GLenum, std::string>>& stages, std::string& error) {
    std::vector<GLuint> compiled;
    auto cleanup = [&] {
        for (GLuint s : compiled) glDeleteShader(s);
    };
    for (const auto& [kind, code] : stages) {
        std::string stageError;
        const GLuint s = CompileStage(kind, code, stageError);
        if (s == 0) {
            const char* name = kind == GL_VERTEX_SHADER     ? "vertex"
                               : kind == GL_FRAGMENT_SHADER ? "fragment"
                                                            : "compute";
            error = fmt::format("{} stage: {}", name, stageError);
            // Earlier stages may already have compiled; they are deleted here because no program
            // will take them.
            cleanup();
            return 0;
        }
        compiled.push_back(s);
    }
    const GLuint program = glCreateProgram();
    for (GLuint s : compiled) glAttachShader(program, s);
    glLinkProgram(program);
    // GL keeps a deleted shader alive while it is attached to a program, so detaching first lets
    // cleanup() really free it.
    for (GLuint s : compiled) glDetachShader(program, s);
    cleanup();
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = fmt::format("link: {}", ShaderLog(program, true));
        GlStateCache::ForgetProgram(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Lists the active uniforms once after linking, so that a draw walks a short list instead of
// asking GL for names. Uniforms that the GLSL compiler removed do not appear.
std::vector<ShaderUniform> CollectUniforms(GLuint program) {
    std::vector<ShaderUniform> uniforms;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string text(name, static_cast<std::size_t>(length));
        // Built-in variables are set by GL itself and have no location to write to.
        if (text.starts_with("gl_")) continue;
        const GLint location = glGetUniformLocation(program, text.c_str());
        if (location < 0) continue;  // inside a uniform block
        // GL reports an array by its first element: "_Colors[0]" becomes "_Colors", the name under
        // which a property is looked up.
        if (text.size() > 3 && text.ends_with("[0]")) text.resize(text.size() - 3);
        ShaderUniform u;
        u.location = location;
        u.glType = type;
        u.arraySize = size;
        u.propertyId = Shader::PropertyToID(text);
        static constexpr std::string_view kSuffix = "_TexelSize";
        // "_MainTex_TexelSize" is linked to the id of "_MainTex", so BindUniforms can fill it from
        // that texture. A uniform named just "_TexelSize" has no texture name before the suffix
        // and is left alone.
        if (text.size() > kSuffix.size() && text.ends_with(kSuffix)) {
            u.texelSizeOf =
                Shader::PropertyToID(std::string_view(text).substr(0, text.size() - kSuffix.size()));
        }
        uniforms.push_back(u);
    }
    return uniforms;
}

// Only a value stored as a Color is taken as gamma-encoded and converted; a Vector4 with the same
// numbers passes unchanged. Alpha is coverage, not light, so it is not converted.
Vector4 LinearIfColor(const PropertySheet::Value& value, Vector4 v) {
    if (std::holds_alternative<Color>(value)) {
        return {Mathf::GammaToLinearSpace(v.x), Mathf::GammaToLinearSpace(v.y),
                Mathf::GammaToLinearSpace(v.z), v.w};
    }
    return v;
}

// Tries the draw, material and global values first, then the default declared in the shader, then
// zero. A value that cannot be read as a vector is treated as absent and falls through to the
// default.
Vector4 ResolveVector(const DrawValueSources& src, const Shader& shader, int id) {
    if (const auto* value = src.Find(id)) {
        Vector4 v;
        if (PropertySheet::ToVector(*value, v)) return LinearIfColor(*value, v);
    }
    if (const ShaderPropertySource* p = shader.FindProperty(id)) {
        const Vector4 v = p->defaultValue;
        // A default has no stored value type to test, so the declared property type decides
        // whether it is a colour.
        if (p->type == ShaderPropertyType::Color) {
            return {Mathf::GammaToLinearSpace(v.x), Mathf::GammaToLinearSpace(v.y),
                    Mathf::GammaToLinearSpace(v.z), v.w};
        }
        return v;
    }
    return Vector4::zero();
}

// A state is either a number written in the shader or the name of a property. The number found for
// a property is cut to an integer, so 2.9 gives 2; if there is neither a usable value nor a
// declared default, the literal is used.
int ResolveState(const StateValue& state, const DrawValueSources& src, const Shader& shader) {
    if (!state.IsProperty()) return state.literal;
    const int id = Shader::PropertyToID(state.property);
    if (const auto* value = src.Find(id)) {
        float f = 0.0f;
        if (PropertySheet::ToFloat(*value, f)) return static_cast<int>(f);
    }
    if (const ShaderPropertySource* p = shader.FindProperty(id)) return static_cast<int>(p->defaultValue.x);
    return state.literal;
}

// Texture for a sampler uniform: the value found, else the declared default, else black. A texture that is
// also the draw's target is never sampled (a feedback loop): the default is bound instead.
GLuint ResolveTexture(const DrawValueSources& src, const Shader& shader, int id, const Texture* target,
                      Texture** bound) {
    *bound = nullptr;
    if (const auto* value = src.Find(id)) {
        if (const auto* texture = std::get_if<std::shared_ptr<Texture>>(value); texture && *texture) {
            if (texture->get() == target) {
                Log::Error(
                    fmt::format("Texture '{}' is both sampled and drawn into; sampling a default instead.",
                                target->name));
            } else {
                // A recorded clear has to reach the texture before it is sampled, or the shader
                // would read its old texels.
                GraphicsBackend::ResolvePendingClear(**texture);
                const GLuint name = GraphicsBackend::EnsureTexture(**texture);
                if (name != 0) {
                    *bound = texture->get();
                    return name;
                }
            }
        }
    }
    const ShaderPropertySource* p = shader.FindProperty(id);
    return GraphicsBackend::DefaultTexture(p && p->type == ShaderPropertyType::Texture ? p->defaultTexture
                                                                                       : "black");
}

// Other sampler types do not match, so BindUniforms gives them no texture unit and leaves them as
// they are.
bool IsSampler(unsigned glType) {
    return glType == GL_SAMPLER_2D || glType == GL_SAMPLER_2D_SHADOW;
}

// The texture bound to each unit, so a draw that samples what the previous one sampled binds nothing.
struct UnitBindings {
    std::uint64_t generation = 0;
    std::uint64_t deletions = 0;
    std::array<GLuint, 32> names{};
};
// Deleting a texture unbinds it in GL and frees its name for reuse. A new texture with the old
// name would look already bound and its bind would be skipped, so the whole record is dropped when
// the deletion count changes.
UnitBindings& Units() {
    static UnitBindings units;
    if (units.generation != GraphicsDevice::Generation() ||
        units.deletions != GraphicsDevice::TextureDeletions()) {
        units = UnitBindings{};
        units.generation = GraphicsDevice::Generation();
        units.deletions = GraphicsDevice::TextureDeletions();
    }
    return units;
}

void BindTextureUnit(GLuint unit, GLuint name) {
    UnitBindings& units = Units();
    // Units from 32 up are not recorded and are bound on every call.
    if (unit < units.names.size()) {
        if (units.names[unit] == name) return;
        units.names[unit] = name;
    }
    glBindTextureUnit(unit, name);
}

// Up to 64 vec4s or 16 matrices without touching the heap; larger arrays (palettes) use the vector.
struct UniformData {
    std::array<float, 256> small{};
    std::vector<float> large;
    // The range is zeroed on each call, so elements for which no value is given upload as 0 and
    // not as what an earlier uniform left. 64 vec4s need 256 floats and fit in small; 65 need 260
    // and go to large. The pointer holds only until the next Reserve, which may reuse or move the
    // memory.
    float* Reserve(std::size_t floats) {
        if (floats <= small.size()) {
            std::fill_n(small.begin(), floats, 0.0f);
            return small.data();
        }
        large.assign(floats, 0.0f);
        return large.data();
    }
};

// True when the program already holds these bytes for the uniform (and remembers them otherwise).
bool Unchanged(ShaderUniform& u, const void* data, std::size_t bytes) {
    // GL stores uniform values in the program object, so the remembered bytes stay true while
    // other programs are in use. Before the first upload `last` is empty, its size differs, and
    // the value is sent.
    if (u.last.size() == bytes && std::memcmp(u.last.data(), data, bytes) == 0) return true;
    u.last.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes);
    return false;
}

// The value of a vector-like uniform of n elements into out (4 floats per element).
void ResolveVectors(const ShaderUniform& u, const PropertySheet::Value* value, const DrawValueSources& src,
                    const Shader& shader, const std::vector<std::pair<int, const Texture*>>& bound,
                    float* out) {
    // Elements beyond the supplied array keep the zeros from Reserve, and surplus supplied
    // elements are ignored. With 3 values for a uniform of 5 elements, the last 2 are 0.
    const std::size_t n = static_cast<std::size_t>(u.arraySize);
    if (value) {
        if (const auto* a = std::get_if<std::vector<Vector4>>(value)) {
            for (std::size_t k = 0; k < std::min(a->size(), n); ++k) std::memcpy(out + 4 * k, &(*a)[k].x, 16);
            return;
        }
        if (const auto* fa = std::get_if<std::vector<float>>(value)) {
            // Each float goes into the first component of its own 4-float slot, because
            // BindUniforms packs the slots down to the uniform's width afterwards.
            for (std::size_t k = 0; k < std::min(fa->size(), n); ++k) out[4 * k] = (*fa)[k];
            return;
        }
    }
    // A single value fills element 0 only; the other elements of an array stay 0.
    Vector4 v = ResolveVector(src, shader, u.propertyId);
    // An explicit value or a property declared in the shader wins over the size derived from the
    // texture.
    if (!value && u.texelSizeOf >= 0 && !shader.FindProperty(u.propertyId)) {
        // The texture's size, even when the stage samples nothing from it.
        auto it =
            std::find_if(bound.begin(), bound.end(), [&](const auto& b) { return b.first == u.texelSizeOf; });
        // The pair exists with a null texture when a default was bound. The size is then taken
        // from the texture set in the sheets, if there is one.
        if (it != bound.end() && it->second) {
            v = it->second->texelSize();
        } else if (const auto* t = src.Find(u.texelSizeOf)) {
            if (const auto* texture = std::get_if<std::shared_ptr<Texture>>(t); texture && *texture) {
                v = (*texture)->texelSize();
            }
        }
    }
    std::memcpy(out, &v.x, 16);
}

}  // namespace

// The variant's program must already be in use, since the glUniform calls write to the current
// program. Samplers take units 0, 1, 2 and so on in list order, so a given variant gets the same
// units on every draw. The texture target is the one being drawn into, which must not be sampled.
void GraphicsBackend::BindUniforms(Shader::Variant& variant, const DrawValueSources& src,
                                   const Shader& shader, const Texture* target) {
    GLint unit = 0;
    // The textures of this draw's samplers, for the texel-size uniforms. Draws are bound one at a time on the
    // GL thread, so one buffer serves them all and a frame's draws allocate nothing here.
    static std::vector<std::pair<int, const Texture*>> bound;
    bound.clear();
    // Samplers first, so that texel-size uniforms know their texture.
    for (ShaderUniform& u : variant.uniforms) {
        if (!IsSampler(u.glType)) continue;
        Texture* texture = nullptr;
        const GLuint name = ResolveTexture(src, shader, u.propertyId, target, &texture);
        BindTextureUnit(static_cast<GLuint>(unit), name);
        // As the unit of a sampler does not change between draws of a variant, this upload
        // normally happens only once.
        if (!Unchanged(u, &unit, sizeof(unit))) glUniform1i(u.location, unit);
        bound.emplace_back(u.propertyId, texture);
        ++unit;
    }
    static UniformData scratch;  // kept for its capacity, like `bound`: large arrays reuse one buffer
    for (ShaderUniform& u : variant.uniforms) {
        if (IsSampler(u.glType)) continue;
        const PropertySheet::Value* value = src.Find(u.propertyId);
        // At least one element is prepared, whatever array size was recorded.
        const std::size_t n = static_cast<std::size_t>(std::max(u.arraySize, 1));
        switch (u.glType) {
            case GL_FLOAT:
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4: {
                float* v4 = scratch.Reserve(4 * n);
                ResolveVectors(u, value, src, shader, bound, v4);
                // Packed to the uniform's own width before the upload.
                const std::size_t width = u.glType == GL_FLOAT        ? 1
                                          : u.glType == GL_FLOAT_VEC2 ? 2
                                          : u.glType == GL_FLOAT_VEC3 ? 3
                                                                      : 4;
                // Moves each element down in rising order. For a vec3 array, element 1 goes from
                // float 4 to 3 and element 2 from 8 to 6, so a write does not reach data still to
                // be read by later steps. Source and destination of one element can overlap, hence
                // memmove. Element 0 is in place already, and vec4 needs no packing.
                for (std::size_t k = 1; k < n && width < 4; ++k)
                    std::memmove(v4 + width * k, v4 + 4 * k, width * sizeof(float));
                if (Unchanged(u, v4, width * n * sizeof(float))) break;
                const GLsizei count = static_cast<GLsizei>(n);
                if (width == 1) glUniform1fv(u.location, count, v4);
                if (width == 2) glUniform2fv(u.location, count, v4);
                if (width == 3) glUniform3fv(u.location, count, v4);
                if (width == 4) glUniform4fv(u.location, count, v4);
                break;
            }
            case GL_INT:
            case GL_UNSIGNED_INT:
            case GL_BOOL: {
                int i = 0;
                // A missing value, or one that cannot be read as an integer, falls back to the
                // first component of the declared default, then to 0.
                if (!value || !PropertySheet::ToInt(*value, i)) {
                    const ShaderPropertySource* p = shader.FindProperty(u.propertyId);
                    i = p ? static_cast<int>(p->defaultValue.x) : 0;
                }
                if (Unchanged(u, &i, sizeof(i))) break;
                // An unsigned uniform takes the same bits (light masks are bit patterns).
                if (u.glType == GL_UNSIGNED_INT) {
                    glUniform1ui(u.location, static_cast<GLuint>(i));
                } else {
                    glUniform1i(u.location, i);
                }
                break;
            }
            case GL_FLOAT_MAT4: {
                float* m = scratch.Reserve(16 * n);
                // Matrices start as identity and not as zero, so bones or transforms without a
                // value leave vertices where they are instead of collapsing them. Each matrix is
                // 16 floats, or 64 bytes.
                for (std::size_t k = 0; k < n; ++k) std::memcpy(m + 16 * k, Matrix4x4::identity().m, 64);
                if (value) {
                    // A single matrix sets element 0 only; an array fills as many elements as both
                    // sides have.
                    if (const auto* one = std::get_if<Matrix4x4>(value)) std::memcpy(m, one->m, 64);
                    if (const auto* a = std::get_if<std::vector<Matrix4x4>>(value)) {
                        for (std::size_t k = 0; k < std::min(a->size(), n); ++k)
                            std::memcpy(m + 16 * k, (*a)[k].m, 64);
                    }
                }
                if (Unchanged(u, m, 64 * n)) break;
                glUniformMatrix4fv(u.location, static_cast<GLsizei>(n), GL_FALSE, m);
                break;
            }
            // Uniforms of other types keep the value the program holds, which is zero after
            // linking unless the shader gives an initial one.
            default:
                break;
        }
    }
}

namespace {

// Remembers the bound draw framebuffer and viewport and puts them back when the scope ends. It
// must be created before the new target is bound, or it would save that one. Only these two are
// restored; render state stays as the draw left it, which GlStateCache keeps track of.
struct SavedTarget {
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    SavedTarget() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    ~SavedTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
};

// Vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence the clip positions (-1,-1), (3,-1)
// and (-1,3). This one triangle covers the whole viewport without the diagonal seam of two, and
// inside the viewport vUv runs from 0 to 1.
constexpr const char* kFullscreenVertex = R"(#version 450 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Samples with the source texture's own filter, which does the scaling when the sizes differ.
// Binding 0 must match the unit that DrawCopy binds the source to.
constexpr const char* kCopyFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D _MainTex;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = texture(_MainTex, vUv); }
)";

// Texel-for-texel copies: the nearest texel at each pixel's centre of a same-sized source, its stored values
// unconverted (the copy's sampler skips the sRGB decode and the draw the encode). A depth source writes the
// fragment's depth.
constexpr const char* kExactColorCopyFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D _Source;
out vec4 outColor;
void main() { outColor = texture(_Source, gl_FragCoord.xy / vec2(textureSize(_Source, 0))); }
)";
// For a source 4 texels wide, pixel 2 has gl_FragCoord.x = 2.5, and 2.5 / 4 = 0.625 is the centre
// of texel 2. With different sizes, pixels beyond the source would read its edge texels again.
constexpr const char* kExactDepthCopyFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D _Source;
void main() { gl_FragDepth = texture(_Source, gl_FragCoord.xy / vec2(textureSize(_Source, 0))).r; }
)";

}  // namespace

// The nearest source wins: values for this draw, then the material, then the globals. Null means
// that none of them holds the id, and callers then use the shader's declared default or a fixed
// value.
const PropertySheet::Value* DrawValueSources::Find(int id) const {
    if (const auto* v = draw.Find(id)) return v;
    if (const auto* v = material.properties().Find(id)) return v;
    return globals.Find(id);
}

// Makes a 1 x 1 texture for each kind on first request and keeps it until the device generation
// changes. An unknown kind gets a black texel, stored under its own name.
unsigned GraphicsBackend::DefaultTexture(std::string_view kind) {
    DeviceObjects& objects = Objects();
    auto it = objects.defaults.find(kind);
    if (it != objects.defaults.end()) return it->second;
    std::array<GLubyte, 4> texel = {0, 0, 0, 255};  // "black"
    if (kind == "white") texel = {255, 255, 255, 255};
    if (kind == "gray") texel = {128, 128, 128, 255};
    // In the usual normal-map encoding, 128 stands for about 0 and 255 for 1, so this is a normal
    // pointing straight out of the surface.
    if (kind == "bump") texel = {128, 128, 255, 255};
    if (kind == "clear") texel = {0, 0, 0, 0};
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    // The storage is linear and not sRGB, so "gray" samples as 128 / 255, about 0.5, without a
    // decode.
    glTextureStorage2D(name, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(name, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    objects.defaults.emplace(std::string(kind), name);
    return name;
}

void GraphicsBackend::SetFrontFace(bool clockwise) {
    static std::uint64_t generation = 0;
    static bool current = false;  // GL's default: counter-clockwise
    // A new context starts counter-clockwise again, so the remembered value must go back with it.
    if (generation != GraphicsDevice::Generation()) {
        generation = GraphicsDevice::Generation();
        current = false;
    }
    if (current == clockwise) return;
    glFrontFace(clockwise ? GL_CW : GL_CCW);
    current = clockwise;
}

// Sets blending, culling, depth and colour mask for a pass and returns whether the depth test is
// on. Each setting may come from a property, so the same pass can give different state for
// different materials.
bool GraphicsBackend::ApplyRenderState(const RenderStateSource& s, const DrawValueSources& src,
                                       const Shader& shader) {
    // Blending that keeps the source as it is (one, zero, add) is no blending: the rasterizer then need not
    // read the target.
    bool blend = s.blend;
    GLenum factors[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLenum op = GL_FUNC_ADD;
    if (blend) {
        factors[0] = BlendFactorGl(ResolveState(s.srcColor, src, shader));
        factors[1] = BlendFactorGl(ResolveState(s.dstColor, src, shader));
        factors[2] = BlendFactorGl(ResolveState(s.srcAlpha, src, shader));
        factors[3] = BlendFactorGl(ResolveState(s.dstAlpha, src, shader));
        op = BlendOpGl(ResolveState(s.blendOp, src, shader));
        // Checked on the resolved factors, because a property may turn a blended pass into a plain
        // overwrite.
        blend = !(factors[0] == GL_ONE && factors[1] == GL_ZERO && factors[2] == GL_ONE &&
                  factors[3] == GL_ZERO && op == GL_FUNC_ADD);
    }
    if (blend) {
        GlStateCache::Enable(GL_BLEND, true);
        GlStateCache::BlendFunc(factors[0], factors[1], factors[2], factors[3]);
        GlStateCache::BlendEquation(op);
    } else {
        // Factors and equation keep their old values while blending is off; the next blended pass
        // compares against them in the cache.
        GlStateCache::Enable(GL_BLEND, false);
    }
    const int cull = ResolveState(s.cull, src, shader);
    if (cull == static_cast<int>(CullMode::Off)) {
        GlStateCache::Enable(GL_CULL_FACE, false);
    } else {
        GlStateCache::Enable(GL_CULL_FACE, true);
        // Off was handled above, so any value other than Front culls back faces.
        GlStateCache::CullFace(cull == static_cast<int>(CullMode::Front) ? GL_FRONT : GL_BACK);
    }
    // Needed before the test is chosen: Always with writing keeps the test on, while Always
    // without writing turns it off. Disabled turns it off in both cases, and then no depth is
    // written even when zWrite is set.
    const bool zWrite = ResolveState(s.zWrite, src, shader) != 0;
    GlStateCache::DepthMask(zWrite);
    const int zTest = ResolveState(s.zTest, src, shader);
    // A test that always passes and writes nothing does nothing; GL writes depth only with the test on, so
    // an always-passing test that writes stays enabled.
    const bool noTest = zTest == static_cast<int>(CompareFunction::Disabled) ||
                        (zTest == static_cast<int>(CompareFunction::Always) && !zWrite);
    if (noTest) {
        GlStateCache::Enable(GL_DEPTH_TEST, false);
    } else {
        GlStateCache::Enable(GL_DEPTH_TEST, true);
        GlStateCache::DepthFunc(CompareGl(zTest));
    }
    GlStateCache::ColorMask(static_cast<unsigned>(s.colorMask));
    return !noTest;
}

// ---------------------------------------------------------------------------------------------------------------

bool GraphicsBackend::Ready() {
    return GraphicsDevice::Available();
}

namespace {

// GPU names made under an older device generation belong to a context that is gone: forget them.
void ForgetStale(unsigned& tex, unsigned& depth, unsigned& fbo, std::uint64_t& generation) {
    // The old names are not deleted, because in the new context the same numbers may belong to
    // other objects.
    if (generation != GraphicsDevice::Generation()) {
        tex = depth = fbo = 0;
        generation = GraphicsDevice::Generation();
    }
}

// Sampling state is stored in the texture object, so it is sent only when it differs from what was
// last applied. An applied value of -1 matches no mode and forces the call, which is what a
// freshly made texture needs. Texture users reach this on each Ensure call, so a changed
// filterMode or wrapMode takes effect at the next use.
void BindSamplerState(Texture& texture, GLuint name, int& appliedFilter, int& appliedWrap) {
    const int filter = static_cast<int>(texture.filterMode);
    if (filter != appliedFilter) {
        const bool mips = texture.mipChain();
        GLint minFilter = GL_LINEAR;
        GLint magFilter = GL_LINEAR;
        switch (texture.filterMode) {
            case FilterMode::Point:
                // Mipmap filters are chosen only when the texture has a chain; magnification has
                // no mipmap variants in GL.
                minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
                magFilter = GL_NEAREST;
                break;
            case FilterMode::Bilinear:
                minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
                break;
            case FilterMode::Trilinear:
                minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
                break;
        }
        glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
        glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, magFilter);
        appliedFilter = filter;
    }
    const int wrap = static_cast<int>(texture.wrapMode);
    if (wrap != appliedWrap) {
        const GLint mode = texture.wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                           : texture.wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                         : GL_REPEAT;
        glTextureParameteri(name, GL_TEXTURE_WRAP_S, mode);
        glTextureParameteri(name, GL_TEXTURE_WRAP_T, mode);
        appliedWrap = wrap;
    }
}

// Immutable storage for a 2D colour texture (with its whole mip chain when `mipChain`), labelled `label` for
// GL debuggers.
void CreateColorStorage(unsigned& name, GraphicsFormat format, int width, int height, bool mipChain,
                        const std::string& label) {
    // Immutable storage fixes size, format and level count for the life of the object, so a change
    // of layout needs a new texture, as in EnsureTexture.
    const GlFormat gl = ToGl(format);
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    const int levels = MipLevels(width, height, mipChain);
    glTextureStorage2D(name, levels, gl.internal, width, height);
    // The last level is counted from 0, so 9 levels give a maximum of 8 and a texture without mips
    // gives 0.
    glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (!label.empty()) glObjectLabel(GL_TEXTURE, name, static_cast<GLsizei>(label.size()), label.data());
}

void UploadLevel0(Texture2D& t, unsigned name) {
    const GlFormat gl = ToGl(t.graphicsFormat());
    // The rows are packed without padding. The alignment is context-wide state, so it goes back to
    // GL's default of 4 after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(name, 0, 0, 0, t.width(), t.height(), gl.format, gl.type, t.GetRawData().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

// Returns the GL name for any kind of texture, making the object if needed, or 0 when there is no
// device or it cannot be made. It does not carry out a pending clear, so code that is about to
// read the texture must call ResolvePendingClear first.
unsigned GraphicsBackend::EnsureTexture(Texture& texture) {
    if (!Ready()) return 0;
    if (auto* depth = dynamic_cast<DepthTexture*>(&texture)) return depth->GlTexture();
    if (auto* rt = dynamic_cast<RenderTexture*>(&texture)) {
        if (!rt->created_) rt->created_ = true;
        if (!EnsureRenderTarget(*rt)) return 0;
    } else if (auto* t2d = dynamic_cast<Texture2D*>(&texture)) {
        // Runs before the layout check, so that a name from a lost context is zeroed and does not
        // reach glDeleteTextures.
        ForgetStale(texture.gpuTexture_, texture.gpuDepth_, texture.gpuFramebuffer_, texture.gpuGeneration_);
        if (texture.gpuTexture_ == 0 || t2d->gpuLayoutStale_) {
            if (texture.gpuTexture_ != 0) {
                glDeleteTextures(1, &texture.gpuTexture_);
                // Tells Units() that its record of bound names can no longer be relied on.
                GraphicsDevice::NoteTextureDeleted();
            }
            texture.gpuTexture_ = 0;
            CreateColorStorage(texture.gpuTexture_, t2d->graphicsFormat(), t2d->width(), t2d->height(),
                               t2d->mipChain(), texture.name);
            UploadLevel0(*t2d, texture.gpuTexture_);
            if (t2d->mipChain()) glGenerateTextureMipmap(texture.gpuTexture_);
            t2d->gpuLayoutStale_ = false;
            // The new object has GL's default sampling state, so both remembered modes are marked
            // unknown and get set below.
            texture.appliedFilter_ = texture.appliedWrap_ = -1;
        }
    }
    if (texture.gpuTexture_ != 0) {
        BindSamplerState(texture, texture.gpuTexture_, texture.appliedFilter_, texture.appliedWrap_);
    }
    return texture.gpuTexture_;
}

void GraphicsBackend::UploadTexture2D(Texture2D& texture, bool updateMipmaps) {
    if (!Ready()) return;
    ForgetStale(texture.gpuTexture_, texture.gpuDepth_, texture.gpuFramebuffer_, texture.gpuGeneration_);
    if (texture.gpuTexture_ == 0 || texture.gpuLayoutStale_) {
        // A new texture receives the current texels and its mip chain there, whatever
        // updateMipmaps says. Going on would upload the same texels twice.
        EnsureTexture(texture);  // creates and uploads
        return;
    }
    UploadLevel0(texture, texture.gpuTexture_);
    if (updateMipmaps && texture.mipChain()) glGenerateTextureMipmap(texture.gpuTexture_);
}

// Sends only the given rows of level 0 and does not rebuild the smaller mip levels. The caller
// must keep firstRow and firstRow + rowCount within the texture's height.
void GraphicsBackend::UploadTexture2DRows(Texture2D& texture, int firstRow, int rowCount) {
    if (!Ready()) return;
    ForgetStale(texture.gpuTexture_, texture.gpuDepth_, texture.gpuFramebuffer_, texture.gpuGeneration_);
    if (texture.gpuTexture_ == 0 || texture.gpuLayoutStale_) {
        EnsureTexture(texture);  // creates and uploads every row
        return;
    }
    const GlFormat gl = ToGl(texture.graphicsFormat());
    // A 64 x 32 texture with 4 bytes per texel has 8192 bytes, or 256 per row, so row 10 starts at
    // byte 2560.
    const std::size_t rowBytes = texture.GetRawData().size() / static_cast<std::size_t>(texture.height());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture.gpuTexture_, 0, 0, firstRow, texture.width(), rowCount, gl.format, gl.type,
                        texture.GetRawData().data() + rowBytes * static_cast<std::size_t>(firstRow));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Makes the colour texture, the optional depth texture and the framebuffer together. A nonzero
// framebuffer name means that all of them exist and were found complete, since a failure destroys
// the set again.
bool GraphicsBackend::EnsureRenderTarget(RenderTexture& texture) {
    if (!Ready()) return false;
    ForgetStale(texture.gpuTexture_, texture.gpuDepth_, texture.gpuFramebuffer_, texture.gpuGeneration_);
    if (texture.gpuFramebuffer_ != 0) {
        // The target may be sampled next, so changed filter or wrap modes are applied even when
        // nothing has to be made.
        BindSamplerState(texture, texture.gpuTexture_, texture.appliedFilter_, texture.appliedWrap_);
        return true;
    }
    const RenderTextureDescriptor& d = texture.descriptor();
    CreateColorStorage(texture.gpuTexture_, d.graphicsFormat, d.width, d.height, d.useMipMap, texture.name);
    glCreateFramebuffers(1, &texture.gpuFramebuffer_);
    glNamedFramebufferTexture(texture.gpuFramebuffer_, GL_COLOR_ATTACHMENT0, texture.gpuTexture_, 0);
    // Any positive bit count gives the same 32-bit float depth buffer.
    if (d.depthBufferBits > 0) {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture.gpuDepth_);
        glTextureStorage2D(texture.gpuDepth_, 1, GL_DEPTH_COMPONENT32F, d.width, d.height);
        glNamedFramebufferTexture(texture.gpuFramebuffer_, GL_DEPTH_ATTACHMENT, texture.gpuDepth_, 0);
    }
    glNamedFramebufferDrawBuffer(texture.gpuFramebuffer_, GL_COLOR_ATTACHMENT0);
    const GLenum status = glCheckNamedFramebufferStatus(texture.gpuFramebuffer_, GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(
            fmt::format("Render texture '{}' ({} x {} {}) is not drawable (framebuffer status 0x{:x}).",
                        texture.name, d.width, d.height, FormatName(d.graphicsFormat), status));
        // Sets the names back to 0, so no half-made target is mistaken for a finished one and the
        // next call tries again.
        DestroyGpu(texture);
        return false;
    }
    texture.appliedFilter_ = texture.appliedWrap_ = -1;
    BindSamplerState(texture, texture.gpuTexture_, texture.appliedFilter_, texture.appliedWrap_);
    return true;
}

// GL objects are deleted only if they belong to the current device generation; in a later context
// the same numbers could name something else. The fields are reset in every case, so a second call
// does nothing and a later Ensure call builds anew.
void GraphicsBackend::DestroyGpu(Texture& texture) {
    const bool any = texture.gpuFramebuffer_ != 0 || texture.gpuTexture_ != 0 || texture.gpuDepth_ != 0;
    if (any && Ready() && texture.gpuGeneration_ == GraphicsDevice::Generation()) {
        if (texture.gpuFramebuffer_ != 0) glDeleteFramebuffers(1, &texture.gpuFramebuffer_);
        if (texture.gpuTexture_ != 0) glDeleteTextures(1, &texture.gpuTexture_);
        if (texture.gpuDepth_ != 0) glDeleteTextures(1, &texture.gpuDepth_);
        // One note is enough for both textures, since a changed deletion count drops the whole
        // unit record.
        GraphicsDevice::NoteTextureDeleted();
    }
    texture.gpuFramebuffer_ = texture.gpuTexture_ = texture.gpuDepth_ = 0;
    texture.appliedFilter_ = texture.appliedWrap_ = -1;
}

// Reads level 0 back as 8-bit RGBA, whatever the target's format, and waits for the GPU to finish
// drawing into it. When it returns false, texels is left as it was.
bool GraphicsBackend::ReadRenderTarget(RenderTexture& texture, std::vector<Color32>& texels) {
    if (!EnsureRenderTarget(texture)) return false;
    // A clear that is only recorded must be carried out first, or the old contents would be read.
    ResolvePendingClear(texture);
    const std::size_t count =
        static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height());
    texels.assign(count, Color32{});
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffer size is given in bytes: 64 x 64 texels make 4096 entries and 16384 bytes.
    glGetTextureImage(texture.gpuTexture_, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(count * 4),
                      texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

// Copies level 0 unchanged. The caller must make sure that both sizes match and that the formats
// are compatible, as Graphics does before calling. It returns false when either texture has no GL
// object.
bool GraphicsBackend::CopyGpu(Texture& source, Texture& dest) {
    if (!Ready()) return false;
    ResolvePendingClear(source);
    // The copy overwrites the whole level, so an earlier clear is no longer wanted; left pending,
    // it would later wipe out the copied texels.
    CancelClear(dest);
    // Into a render texture the copy is a draw, which the software renderer queues like any other; a
    // direct copy would first wait for every queued draw.
    auto* target = dynamic_cast<RenderTexture*>(&dest);
    // Depth formats skip this path because the draw writes colour. If the target or the program
    // cannot be made, control falls through to the direct copy.
    if (target && source.graphicsFormat() != GraphicsFormat::D32_SFloat &&
        dest.graphicsFormat() != GraphicsFormat::D32_SFloat && EnsureRenderTarget(*target) &&
        DrawExactCopy(source, target->gpuFramebuffer_, false, dest.width(), dest.height()))
        return true;
    const GLuint from = EnsureTexture(source);
    const GLuint to = EnsureTexture(dest);
    if (from == 0 || to == 0) return false;
    glCopyImageSubData(from, GL_TEXTURE_2D, 0, 0, 0, 0, to, GL_TEXTURE_2D, 0, 0, 0, 0, source.width(),
                       source.height(), 1);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Programs

namespace {

// Builds the full GLSL text of a stage: version, defines, shared code, then the stage's own code.
// GLSL wants #version ahead of everything else, and the defines must precede the code that tests
// them.
std::string StageText(const ShaderSource& source, const ShaderStageSource& stage, const KeywordList& keywords,
                      const char* stageDefine, std::string_view lightMode) {
    std::string text = "#version 450 core\n";
    text += fmt::format("#define {} 1\n", stageDefine);
    // The pass's LightMode tag as a define, so shared code can tell the passes apart.
    bool plainTag = !lightMode.empty();
    // A tag becomes part of a macro name only if it consists of letters, digits and underscores.
    // "ShadowCaster" gives LIGHTMODE_ShadowCaster, while a tag with a space or hyphen gives no
    // define, since the line would not mean what it says.
    for (char c : lightMode)
        plainTag = plainTag &&
                   ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (plainTag) text += fmt::format("#define LIGHTMODE_{} 1\n", lightMode);
    for (const std::string& keyword : keywords) text += fmt::format("#define {} 1\n", keyword);
    if (source.common) {
        // Makes the compiler count from the block's place in the shader source, so line numbers in
        // error logs can be looked up there and not in the assembled text.
        text += fmt::format("#line {}\n", source.common->firstLine);
        text += source.common->code;
    }
    text += fmt::format("#line {}\n", stage.firstLine);
    text += stage.code;
    return text;
}

}  // namespace

// Finds or compiles the program for one pass and keyword set. The shader owns the variant, and the
// pointer holds until its variants are cleared, for example by the first call after a device
// change. On failure variant is null and error, if given, says why.
bool GraphicsBackend::EnsureVariant(Shader& shader, int pass, const KeywordList& keywords,
                                    Shader::Variant*& variant, std::string* error) {
    variant = nullptr;
    if (pass < 0 || pass >= shader.passCount()) {
        if (error) *error = fmt::format("shader '{}' has no pass {}", shader.name(), pass);
        return false;
    }
    if (!Ready()) {
        if (error) *error = "no graphics device";
        return false;
    }
    const std::uint64_t generation = GraphicsDevice::Generation();
    if (shader.variantGeneration_ != generation) {
        shader.variants_.clear();  // programs of a lost context; nothing to delete
        shader.variantGeneration_ = generation;
    }
    // The variant's key, built in a reused string so that looking up a compiled variant allocates nothing.
    static thread_local std::pair<int, std::string> lookup;
    lookup.first = pass;
    lookup.second.clear();
    // Each keyword is followed by a space, so "A" and "BC" differ from "AB" and "C". The order
    // counts: the same keywords in another order make another key and a second program.
    for (const std::string& k : keywords) lookup.second.append(k).push_back(' ');
    auto found = shader.variants_.find(lookup);
    if (found == shader.variants_.end()) found = shader.variants_.emplace(lookup, nullptr).first;
    const std::string& key = found->first.second;
    auto& slot = found->second;
    if (!slot) {
        slot = std::make_unique<Shader::Variant>();
        slot->generation = generation;
        const ShaderPassSource& p = shader.source_.passes[static_cast<std::size_t>(pass)];
        std::vector<std::pair<GLenum, std::string>> stages;
        // A compute pass has a single stage. Any other pass must have both a vertex and a fragment
        // stage, as both are dereferenced without a check.
        if (p.compute) {
            stages.emplace_back(GL_COMPUTE_SHADER, StageText(shader.source_, *p.compute, keywords,
                                                             "SHADER_STAGE_COMPUTE", p.Tag("LightMode")));
        } else {
            stages.emplace_back(GL_VERTEX_SHADER, StageText(shader.source_, *p.vertex, keywords,
                                                            "SHADER_STAGE_VERTEX", p.Tag("LightMode")));
            stages.emplace_back(GL_FRAGMENT_SHADER, StageText(shader.source_, *p.fragment, keywords,
                                                              "SHADER_STAGE_FRAGMENT", p.Tag("LightMode")));
        }
        std::string compileError;
        slot->program = LinkProgram(stages, compileError);
        if (slot->program == 0) {
            // A failed variant stays in the map, so the error is logged once and the broken code
            // is not compiled again on each draw.
            slot->failed = true;
            slot->error = fmt::format("{} ({}) pass '{}' [{}]: {}", shader.name(), shader.source_.origin,
                                      p.name, key, compileError);
            Log::Error(fmt::format("Shader variant does not compile: {}", slot->error));
        } else {
            slot->uniforms = CollectUniforms(slot->program);
        }
    }
    if (slot->failed) {
        // Later requests for a failed variant get the stored text of the first attempt.
        if (error) *error = slot->error;
        return false;
    }
    variant = slot.get();
    return true;
}

// The program is deleted only in the context that made it. Setting the name to 0 makes a second
// call harmless.
void GraphicsBackend::DestroyVariant(Shader::Variant& variant) {
    if (variant.program != 0 && variant.generation == GraphicsDevice::Generation() && Ready()) {
        GlStateCache::ForgetProgram(variant.program);
        glDeleteProgram(variant.program);
    }
    variant.program = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Draws

bool GraphicsBackend::DrawFullscreen(RenderTexture& dest, Material& material, int pass,
                                     const PropertySheet& overrides) {
    // False means that nothing was drawn, so Graphics counts a draw only when the result is true.
    if (!Ready()) return false;
    Shader* shader = material.shader().get();
    if (!shader) {
        Log::Error(fmt::format("Material '{}' has no shader; nothing drawn.", material.name));
        return false;
    }
    // Kept between calls so that the list's memory is reused from one draw to the next.
    static thread_local KeywordList keywords;
    shader->SelectVariant(pass, material.shaderKeywords(), keywords);
    Shader::Variant* variant = nullptr;
    // No error text is requested here, because EnsureVariant already logs a compile failure
    // itself.
    if (!EnsureVariant(*shader, pass, keywords, variant, nullptr)) return false;
    if (!dest.created_) dest.created_ = true;
    // The pass may blend or leave pixels untouched, so the target must hold its clear colour
    // before the draw. A clear also changes the depth and colour masks, so it comes before the
    // pass's state is set.
    ResolvePendingClear(dest);
    if (!EnsureRenderTarget(dest)) return false;

    const SavedTarget saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dest.gpuFramebuffer_);
    glViewport(0, 0, dest.width(), dest.height());
    // Makes GL encode linear shader output when the target is sRGB; targets in other formats are
    // not affected. It stays on after the draw.
    glEnable(GL_FRAMEBUFFER_SRGB);
    const DrawValueSources sources{overrides, material, GlobalPropertySheet()};
    ApplyRenderState(shader->source_.passes[static_cast<std::size_t>(pass)].state, sources, *shader);
    // Must come before BindUniforms, whose uploads go to the program in use.
    GlStateCache::UseProgram(variant->program);
    BindUniforms(*variant, sources, *shader, &dest);
    DeviceObjects& objects = Objects();
    // The core profile refuses to draw without a bound vertex array, even when the vertex stage
    // reads no attributes.
    if (objects.emptyVao == 0) glCreateVertexArrays(1, &objects.emptyVao);
    // The triangle (-1,-1), (3,-1), (-1,3) runs counter-clockwise, so with this setting it is
    // front-facing and survives back-face culling.
    SetFrontFace(false);
    GlStateCache::BindVertexArray(objects.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

// Scales and converts by drawing: the source is sampled with its own filter, decoded if sRGB, and
// encoded again if the target is sRGB. This is the path for sizes or formats that differ.
bool GraphicsBackend::DrawCopy(Texture& source, RenderTexture& dest) {
    if (!Ready()) return false;
    DeviceObjects& objects = Objects();
    if (objects.copyProgram == 0) {
        std::string error;
        objects.copyProgram =
            LinkProgram({{GL_VERTEX_SHADER, kFullscreenVertex}, {GL_FRAGMENT_SHADER, kCopyFragment}}, error);
        // The name stays 0 after a failure, so the next copy compiles and logs again.
        if (objects.copyProgram == 0) {
            Log::Error(fmt::format("The copy program does not compile: {}", error));
            return false;
        }
    }
    ResolvePendingClear(source);
    // Settled before the draw: a clear left pending would be carried out later and wipe out the
    // copy.
    ResolvePendingClear(dest);
    const GLuint from = EnsureTexture(source);
    if (!dest.created_) dest.created_ = true;
    if (from == 0 || !EnsureRenderTarget(dest)) return false;
    const SavedTarget saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dest.gpuFramebuffer_);
    glViewport(0, 0, dest.width(), dest.height());
    glEnable(GL_FRAMEBUFFER_SRGB);
    GlStateCache::Enable(GL_BLEND, false);
    GlStateCache::Enable(GL_CULL_FACE, false);
    GlStateCache::Enable(GL_DEPTH_TEST, false);
    GlStateCache::DepthMask(false);
    GlStateCache::ColorMask(15);
    GlStateCache::UseProgram(objects.copyProgram);
    BindTextureUnit(0, from);
    if (objects.emptyVao == 0) glCreateVertexArrays(1, &objects.emptyVao);
    SetFrontFace(false);
    GlStateCache::BindVertexArray(objects.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

// Draws a same-sized source into a framebuffer texel for texel, as colour or as depth. Width and
// height are those of the destination and must match the source. Framebuffer 0, the window's own,
// is refused.
bool GraphicsBackend::DrawExactCopy(Texture& source, unsigned framebuffer, bool depth, int width,
                                    int height) {
    if (!Ready() || framebuffer == 0) return false;
    DeviceObjects& objects = Objects();
    // A reference, so that the compiled name is stored in the shared objects and reused by later
    // copies.
    GLuint& program = depth ? objects.exactDepthCopyProgram : objects.exactColorCopyProgram;
    if (program == 0) {
        std::string error;
        program =
            LinkProgram({{GL_VERTEX_SHADER, kFullscreenVertex},
                         {GL_FRAGMENT_SHADER, depth ? kExactDepthCopyFragment : kExactColorCopyFragment}},
                        error);
        if (program == 0) {
            Log::Error(fmt::format("The exact copy program does not compile: {}", error));
            return false;
        }
    }
    // A sampler object overrides the texture's own filter and wrap settings while it is bound, so
    // the source's parameters need not be changed and restored.
    if (objects.exactCopySampler == 0) {
        glCreateSamplers(1, &objects.exactCopySampler);
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a depth texture would return a pass or fail result in place of its
        // stored depth.
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glSamplerParameteri(objects.exactCopySampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    }
    ResolvePendingClear(source);
    const GLuint from = EnsureTexture(source);
    if (from == 0) return false;
    const SavedTarget saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // This switch is not kept in GlStateCache, so its state is asked from GL and put back after
    // the draw. Encoding must be off, or values read without decoding would be encoded a second
    // time.
    const GLboolean srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_FRAMEBUFFER_SRGB);
    GlStateCache::Enable(GL_BLEND, false);
    GlStateCache::Enable(GL_CULL_FACE, false);
    // A scissor rectangle left by an earlier draw would crop the copy.
    GlStateCache::Enable(GL_SCISSOR_TEST, false);
    GlStateCache::Enable(GL_POLYGON_OFFSET_FILL, false);
    GlStateCache::ColorMask(15);
    if (depth) {
        // GL writes depth only with the test on.
        GlStateCache::Enable(GL_DEPTH_TEST, true);
        GlStateCache::DepthFunc(GL_ALWAYS);
        GlStateCache::DepthMask(true);
    } else {
        GlStateCache::Enable(GL_DEPTH_TEST, false);
        GlStateCache::DepthMask(false);
    }
    GlStateCache::UseProgram(program);
    BindTextureUnit(0, from);
    glBindSampler(0, objects.exactCopySampler);
    if (objects.emptyVao == 0) glCreateVertexArrays(1, &objects.emptyVao);
    SetFrontFace(false);
    GlStateCache::BindVertexArray(objects.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // A sampler left on unit 0 would override the settings of whatever texture a later draw binds
    // there.
    glBindSampler(0, 0);
    if (srgb == GL_TRUE) glEnable(GL_FRAMEBUFFER_SRGB);
    return true;
}

// Only records the colour and makes no GL call; a second clear before the first is carried out
// replaces it. The clear later ends in one of three ways: carried out by ResolvePendingClear,
// handed over by TakePendingClear, or dropped by CancelClear.
void GraphicsBackend::DeferClear(Texture& texture, const Color& color) {
    texture.pendingClear_ = true;
    texture.pendingClearColor_[0] = color.r;
    texture.pendingClearColor_[1] = color.g;
    texture.pendingClearColor_[2] = color.b;
    texture.pendingClearColor_[3] = color.a;
}

// For callers about to overwrite the whole texture, which makes the clear pointless.
void GraphicsBackend::CancelClear(Texture& texture) {
    texture.pendingClear_ = false;
}

// Hands the clear over: after true the texture no longer remembers it, so the caller has to
// perform it. On false rgba is not written.
bool GraphicsBackend::TakePendingClear(Texture& texture, float rgba[4]) {
    if (!texture.pendingClear_) return false;
    texture.pendingClear_ = false;
    std::memcpy(rgba, texture.pendingClearColor_, sizeof(texture.pendingClearColor_));
    return true;
}

void GraphicsBackend::ResolvePendingClear(Texture& texture) {
    // Without a device the clear stays pending and can still be carried out later.
    if (!texture.pendingClear_ || !Ready()) return;
    // The mark is dropped before the work, so if no GL texture can be made the clear is gone and
    // not tried again.
    texture.pendingClear_ = false;
    const GLuint name = EnsureTexture(texture);
    if (name == 0) return;
    DeviceObjects& objects = Objects();
    if (objects.clearFramebuffer == 0) glCreateFramebuffers(1, &objects.clearFramebuffer);
    const GLuint fbo = objects.clearFramebuffer;
    const bool depth = texture.graphicsFormat() == GraphicsFormat::D32_SFloat;
    // The same clear as through a bound target: whole texture, every channel, sRGB-encoded as drawn.
    GlStateCache::Enable(GL_SCISSOR_TEST, false);
    if (depth) {
        glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, name, 0);
        // There is no colour attachment in this case, so colour output is switched off for the
        // framebuffer.
        glNamedFramebufferDrawBuffer(fbo, GL_NONE);
        // GL clears obey the write masks; with depth writes off, the clear would leave the texture
        // unchanged.
        GlStateCache::DepthMask(true);
        // Depth is cleared to 1, the far end of the default range, and the recorded colour is not
        // used.
        const float one = 1.0f;
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &one);
        // The framebuffer is shared by all deferred clears, so it must not keep this texture
        // attached when the next one, perhaps of the other kind, is cleared.
        glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, 0, 0);
    } else {
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, name, 0);
        glNamedFramebufferDrawBuffer(fbo, GL_COLOR_ATTACHMENT0);
        // An earlier pass may have masked channels out. Only draw buffer 0 is opened, which is the
        // one this clear writes to.
        GlStateCache::ColorMaskOn(0);
        glClearNamedFramebufferfv(fbo, GL_COLOR, 0, texture.pendingClearColor_);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, 0, 0);
    }
}

}  // namespace eng
