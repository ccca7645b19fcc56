#pragma once
// Reflection: every component lists its fields once, in its data model's order, through
//
//   void Fields(eng::FieldVisitor& v) override {
//       v.Field("speed", speed);           // bool, int, float, double, std::string, vectors, colours...
//       v.Field("target", target);         // eng::Ref<T>: dumped as the target's path, remapped by
//       Instantiate v.Field("levels", levels);         // std::vector / std::array of any of these
//       v.Field("mode", mode);             // enums, as int
//       v.Field("settings", settings);     // a struct with its own `void Fields(FieldVisitor&)`
//   }
//
// Visitors may read and write the fields (the state dump reads them; cloning rewrites Refs). Classes with
// static state register it once with RegisterStatics("UpgradeStation", fn) so the dump can show it.

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorInt.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class FieldVisitor;

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int& value) = 0;
    virtual void Field(std::string_view name, long long& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, double& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vector2& value) = 0;
    virtual void Field(std::string_view name, Vector3& value) = 0;
    virtual void Field(std::string_view name, Vector4& value) = 0;
    virtual void Field(std::string_view name, Quaternion& value) = 0;
    virtual void Field(std::string_view name, Color& value) = 0;
    virtual void Field(std::string_view name, Color32& value) = 0;
    virtual void Field(std::string_view name, Vector2Int& value) = 0;
    virtual void Field(std::string_view name, Vector3Int& value) = 0;
    // Any Ref<T>.
    virtual void Field(std::string_view name, RefBase& ref) = 0;
    // A shared asset that is not part of the scene (texture, material, settings): shown by name, never
    // remapped. Null prints as null.
    virtual void Asset(std::string_view name, const Object* asset) = 0;

    // Lists and nested records; element names are empty.
    virtual void BeginList(std::string_view name, size_t size) = 0;
    virtual void EndList() = 0;
    virtual void BeginObject(std::string_view name) = 0;
    virtual void EndObject() = 0;

    // Other integer types go through long long.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, int> &&
             !std::is_same_v<I, long long>) void Field(std::string_view name, I& value) {
        long long wide = static_cast<long long>(value);
        Field(name, wide);
        value = static_cast<I>(wide);
    }
    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& value) {
        int asInt = static_cast<int>(value);
        Field(name, asInt);
        value = static_cast<E>(asInt);
    }
    template <class S>
    requires(HasFields<S> && !std::is_base_of_v<Object, S>) void Field(std::string_view name, S& record) {
        BeginObject(name);
        record.Fields(*this);
        EndObject();
    }
    template <class T>
    void Field(std::string_view name, std::vector<T>& list) {
        BeginList(name, list.size());
        for (auto& element : list) Field(std::string_view{}, element);
        EndList();
    }
    void Field(std::string_view name, std::vector<bool>& list) {
        BeginList(name, list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            bool element = list[i];
            Field(std::string_view{}, element);
            list[i] = element;
        }
        EndList();
    }
    template <class T, size_t N>
    void Field(std::string_view name, std::array<T, N>& array) {
        BeginList(name, N);
        for (auto& element : array) Field(std::string_view{}, element);
        EndList();
    }
    template <class T, size_t N>
    void Field(std::string_view name, T (&array)[N]) {
        BeginList(name, N);
        for (auto& element : array) Field(std::string_view{}, element);
        EndList();
    }
    template <class T>
    requires std::is_base_of_v<Object, T>
    void Field(std::string_view name, std::shared_ptr<T>& asset) { Asset(name, asset.get()); }
    template <class T>
    requires std::is_base_of_v<Object, T>
    void Field(std::string_view name, T*& asset) { Asset(name, asset); }
    // A computed value, shown but never written back.
    template <class T>
    void Value(std::string_view name, const T& value) {
        T copy = value;
        Field(name, copy);
    }
};

// Static fields of a class, shown under "statics" in the state dump (registration order).
void RegisterStatics(std::string className, std::function<void(FieldVisitor&)> fields);
void UnregisterStatics(std::string_view className);
void ForEachStatics(
    const std::function<void(const std::string&, const std::function<void(FieldVisitor&)>&)>& visit);

}  // namespace eng
