#pragma once
// A shader with its own property values and local keywords. A draw reads each shader uniform from the
// material, else from the global store, else from the shader's declared default. Copying a material copies
// its values and keywords (textures are shared, not duplicated).

#include "engine/core/Object.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/Shader.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Texture;

class Material : public Object {
public:
    // A null shader gives a material that keeps values but draws nothing (an error is logged at the draw).
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    std::string GetName() const override { return name; }

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
    int passCount() const { return shader_ ? shader_->passCount() : 0; }
    int FindPass(std::string_view passName) const { return shader_ ? shader_->FindPass(passName) : -1; }

    void SetFloat(int id, float value) { sheet_.SetFloat(id, value); }
    void SetInt(int id, int value) { sheet_.SetInt(id, value); }
    void SetVector(int id, const Vector4& value) { sheet_.SetVector(id, value); }
    // Stored as given; shaders receive rgb converted from sRGB to linear.
    void SetColor(int id, const Color& value) { sheet_.SetColor(id, value); }
    void SetMatrix(int id, const Matrix4x4& value) { sheet_.SetMatrix(id, value); }
    void SetTexture(int id, std::shared_ptr<Texture> texture) { sheet_.SetTexture(id, std::move(texture)); }
    void SetVectorArray(int id, std::span<const Vector4> values) { sheet_.SetVectorArray(id, values); }
    void SetFloatArray(int id, std::span<const float> values) { sheet_.SetFloatArray(id, values); }
    // Name forms, for convenience.
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }
    void SetVector(std::string_view name, const Vector4& value) {
        SetVector(Shader::PropertyToID(name), value);
    }
    void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        SetTexture(Shader::PropertyToID(name), std::move(texture));
    }

    // The material's value, else the shader's declared default, else 0 / zeros / null.
    float GetFloat(int id) const;
    int GetInt(int id) const;
    Vector4 GetVector(int id) const;
    Color GetColor(int id) const;
    Matrix4x4 GetMatrix(int id) const;
    std::shared_ptr<Texture> GetTexture(int id) const;
    std::vector<Vector4> GetVectorArray(int id) const;
    // True when the material holds a value for the id or its shader declares the property.
    bool HasProperty(int id) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Enabled local keywords, sorted.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

    const PropertySheet& properties() const { return sheet_; }

private:
    std::shared_ptr<Shader> shader_;
    PropertySheet sheet_;
    std::vector<std::string> keywords_;
};

}  // namespace eng
