#pragma once
// A set of shader property values by property id: what a material, a property block or the global store
// holds. Values keep the kind they were set with; readers convert between compatible kinds.

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

namespace eng {

class GraphicsBuffer;
class Texture;

class PropertySheet {
public:
    using Value = std::variant<float, int, Vector4, Color, Matrix4x4, std::shared_ptr<Texture>,
                               std::vector<float>, std::vector<Vector4>, std::vector<Matrix4x4>>;

    void SetFloat(int id, float value) { values_[id] = value; }
    void SetInt(int id, int value) { values_[id] = value; }
    void SetVector(int id, const Vector4& value) { values_[id] = value; }
    void SetColor(int id, const Color& value) { values_[id] = value; }
    void SetMatrix(int id, const Matrix4x4& value) { values_[id] = value; }
    void SetTexture(int id, std::shared_ptr<Texture> texture) { values_[id] = std::move(texture); }
    // Arrays are copied; an array already set under the id keeps its storage.
    void SetFloatArray(int id, std::span<const float> values) { SetArray(id, values); }
    void SetVectorArray(int id, std::span<const Vector4> values) { SetArray(id, values); }
    void SetMatrixArray(int id, std::span<const Matrix4x4> values) { SetArray(id, values); }

    bool Has(int id) const { return values_.count(id) != 0; }
    const Value* Find(int id) const {
        auto it = values_.find(id);
        return it == values_.end() ? nullptr : &it->second;
    }
    void Remove(int id) {
        values_.erase(id);
        buffers_.erase(id);
    }
    void Clear() {
        values_.clear();
        buffers_.clear();
    }
    bool empty() const { return values_.empty() && buffers_.empty(); }
    const std::map<int, Value>& values() const { return values_; }

    // Structured buffers, bound to the shader storage block of the same name (kept apart from the uniform
    // values: a block is not a uniform).
    void SetBuffer(int id, std::shared_ptr<GraphicsBuffer> buffer) { buffers_[id] = std::move(buffer); }
    const std::shared_ptr<GraphicsBuffer>* FindBuffer(int id) const {
        auto it = buffers_.find(id);
        return it == buffers_.end() ? nullptr : &it->second;
    }
    bool HasBuffers() const { return !buffers_.empty(); }
    const std::map<int, std::shared_ptr<GraphicsBuffer>>& buffers() const { return buffers_; }

    // Conversions between kinds: float <-> int (truncation), Vector4 <-> Color, scalar -> (s, 0, 0, 0);
    // a missing or incompatible value gives nothing.
    static bool ToFloat(const Value& value, float& out);
    static bool ToInt(const Value& value, int& out);
    static bool ToVector(const Value& value, Vector4& out);

private:
    template <class T>
    void SetArray(int id, std::span<const T> values) {
        Value& slot = values_[id];
        if (auto* existing = std::get_if<std::vector<T>>(&slot)) {
            existing->assign(values.begin(), values.end());
        } else {
            slot = std::vector<T>(values.begin(), values.end());
        }
    }

    std::map<int, Value> values_;
    std::map<int, std::shared_ptr<GraphicsBuffer>> buffers_;
};

}  // namespace eng
