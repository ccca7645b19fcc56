/*
 * Resolves property reads from the material's own sheet first, then, for floats, ints, vectors and
 * colours, from the shader's declared default. Matrices, textures and vector arrays skip the
 * declaration and have fixed fallbacks, so HasProperty can be true while GetTexture returns null.
 * Local keywords live in a sorted vector without duplicates, which the binary searches depend on.
 */
#include "engine/gfx/Material.h"

#include <algorithm>

namespace eng {
namespace {

const ShaderPropertySource* Declared(const std::shared_ptr<Shader>& shader, int id) {
    return shader ? shader->FindProperty(id) : nullptr;
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Copied once; a later SetShader leaves the name alone.
    if (shader_) name = shader_->name();
}

float Material::GetFloat(int id) const {
    float out = 0.0f;
    // A stored value of a kind that does not convert counts as absent: with a Vector4 under the id
    // and a declared default of 0.5, the result is 0.5.
    if (const auto* v = sheet_.Find(id); v && PropertySheet::ToFloat(*v, out)) return out;
    if (const auto* p = Declared(shader_, id)) return p->defaultValue.x;
    return 0.0f;
}

int Material::GetInt(int id) const {
    int out = 0;
    if (const auto* v = sheet_.Find(id); v && PropertySheet::ToInt(*v, out)) return out;
    if (const auto* p = Declared(shader_, id)) return static_cast<int>(p->defaultValue.x);
    return 0;
}

Vector4 Material::GetVector(int id) const {
    Vector4 out;
    if (const auto* v = sheet_.Find(id); v && PropertySheet::ToVector(*v, out)) return out;
    if (const auto* p = Declared(shader_, id)) return p->defaultValue;
    return Vector4::zero();
}

Color Material::GetColor(int id) const {
    // Goes through GetVector, so a float 0.5 stored under the id reads as (0.5, 0, 0, 0), with
    // alpha 0.
    const Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Matrix4x4 Material::GetMatrix(int id) const {
    if (const auto* v = sheet_.Find(id)) {
        if (const auto* m = std::get_if<Matrix4x4>(v)) return *m;
    }
    return Matrix4x4::identity();
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    if (const auto* v = sheet_.Find(id)) {
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    }
    return nullptr;
}

std::vector<Vector4> Material::GetVectorArray(int id) const {
    if (const auto* v = sheet_.Find(id)) {
        // Only a Vector4 array matches; a float array under the id reads as empty.
        if (const auto* a = std::get_if<std::vector<Vector4>>(v)) return *a;
    }
    return {};
}

bool Material::HasProperty(int id) const {
    return sheet_.Has(id) || Declared(shader_, id) != nullptr;
}

void Material::EnableKeyword(std::string_view keyword) {
    if (keyword.empty()) return;
    // Finds the slot that keeps the order: "B" enters {"A", "C"} before "C", and adding it again
    // changes nothing.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end() || *it != keyword) keywords_.insert(it, std::string(keyword));
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

}  // namespace eng
