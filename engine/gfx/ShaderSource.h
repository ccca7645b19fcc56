#pragma once
// The parsed form of a shader file in our text format (content/shaders/README.md describes the format): name,
// properties with defaults, and passes with tags, render state, keyword sets and GLSL 450 stage sources.
// Parsing needs no device; Shader compiles the stages when a variant is first drawn.

#include "engine/math/Vector4.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// Numeric values are part of the format: a property referenced by a render-state line ("blend [_SrcBlend] …")
// holds one of these numbers.
enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};
enum class BlendOp { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
enum class CullMode { Off = 0, Front = 1, Back = 2 };
enum class CompareFunction {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class ShaderPropertyType { Float, Range, Int, Color, Vector, Texture };

struct ShaderPropertySource {
    std::string name;         // "_SlurpTime"
    std::string displayName;  // optional quoted text, else the name
    ShaderPropertyType type = ShaderPropertyType::Float;
    // Float, Range and Int use x; Color and Vector use all four.
    Vector4 defaultValue;
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
    // Texture default: "white", "black", "gray", "bump" or "clear".
    std::string defaultTexture;
};

// A render-state value: a literal, or the name of a property whose (float or int) value is read at draw time.
struct StateValue {
    int literal = 0;
    std::string property;  // empty for a literal
    bool IsProperty() const { return !property.empty(); }
};

struct RenderStateSource {
    bool blend = false;
    StateValue srcColor{static_cast<int>(BlendFactor::One), {}};
    StateValue dstColor{static_cast<int>(BlendFactor::Zero), {}};
    StateValue srcAlpha{static_cast<int>(BlendFactor::One), {}};
    StateValue dstAlpha{static_cast<int>(BlendFactor::Zero), {}};
    StateValue blendOp{static_cast<int>(BlendOp::Add), {}};
    StateValue cull{static_cast<int>(CullMode::Back), {}};
    StateValue zWrite{1, {}};
    StateValue zTest{static_cast<int>(CompareFunction::LessEqual), {}};
    // Bits 1 = R, 2 = G, 4 = B, 8 = A.
    int colorMask = 0xF;
};

// One keyword set: the variants choose exactly one entry (an empty entry means "none of them").
struct KeywordSetSource {
    bool shaderFeature = false;  // written as shader_feature (same runtime behaviour as multi_compile)
    std::vector<std::string> keywords;
};

struct ShaderStageSource {
    std::string code;
    int firstLine = 0;  // line in the file of the stage's first code line, for compiler messages
};

struct ShaderPassSource {
    std::string name;
    std::vector<std::pair<std::string, std::string>> tags;  // in file order
    RenderStateSource state;
    std::vector<KeywordSetSource> keywordSets;
    std::optional<ShaderStageSource> vertex;
    std::optional<ShaderStageSource> fragment;
    std::optional<ShaderStageSource> compute;

    // The tag's value, or empty.
    std::string_view Tag(std::string_view key) const;
};

struct ShaderSource {
    std::string name;
    std::string origin;  // file path or a label, for messages
    std::vector<ShaderPropertySource> properties;
    std::optional<ShaderStageSource> common;  // prepended to every stage
    std::vector<ShaderPassSource> passes;

    const ShaderPropertySource* FindProperty(std::string_view propertyName) const;
};

// Parses one shader file. On failure returns nothing and sets *error to "origin:line: message".
std::optional<ShaderSource> ParseShaderSource(std::string_view text, std::string_view origin,
                                              std::string* error);

}  // namespace eng
