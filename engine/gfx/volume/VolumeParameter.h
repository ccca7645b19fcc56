#pragma once
// Typed parameters of volume components: a value, an override state and a kind that decides how the value is
// bounded (clamped, minimum) and how two volumes' values are blended (interpolated or taken whole).
//
// A parameter whose override state is off contributes nothing when a volume is blended into a stack; the
// stack's copy then keeps the component's default. Values are read with value() and written with SetValue(),
// which applies the kind's bounds, so a stored value is always in range.

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace eng {

class Texture2D;

// The untyped face of a parameter, used by stacks and profiles to blend and reset without knowing the type.
class VolumeParameter {
public:
    virtual ~VolumeParameter() = default;

    // Set when the owning volume supplies this value; stacks mark their copy as overridden when any blended
    // volume did.
    bool overrideState = false;

    // Blends `to` (a parameter of the same type and kind) into this one with factor t in 0..1: the stack side
    // of a blend. Interpolating kinds move the value by t towards `to`; the others take `to` whole when t >
    // 0.
    virtual void BlendFrom(const VolumeParameter& to, float t) = 0;
    // Copies the value only (not the override state) from a parameter of the same type.
    virtual void CopyValueFrom(const VolumeParameter& other) = 0;
    // False for the kinds that take one volume's value instead of mixing them.
    virtual bool Interpolates() const = 0;

protected:
    VolumeParameter() = default;
    VolumeParameter(const VolumeParameter&) = default;
    VolumeParameter& operator=(const VolumeParameter&) = default;
};

// A parameter holding a T. The base form does not interpolate: a blend with t > 0 takes the other value.
template <class T>
class VolumeParameterT : public VolumeParameter {
public:
    using ValueType = T;

    explicit VolumeParameterT(T value = T{}, bool overridden = false) : value_(value) {
        overrideState = overridden;
    }

    const T& value() const { return value_; }
    operator const T&() const { return value_; }
    // Stores the value within the kind's bounds.
    void SetValue(const T& value) { value_ = Bound(value); }
    // Sets the value and marks it as overridden (what an authored volume does).
    void Override(const T& value) {
        overrideState = true;
        SetValue(value);
    }

    void BlendFrom(const VolumeParameter& to, float t) final {
        SetValue(Interp(value_, static_cast<const VolumeParameterT&>(to).value_, t));
    }
    void CopyValueFrom(const VolumeParameter& other) final {
        value_ = static_cast<const VolumeParameterT&>(other).value_;
    }
    bool Interpolates() const override { return false; }

protected:
    virtual T Bound(const T& value) const { return value; }
    virtual T Interp(const T& from, const T& to, float t) const { return t > 0.0f ? to : from; }

    T value_;
};

// The bounded kinds over a float or int parameter (interpolating or not); the value is bounded from the
// start.

// Kept at or above `min`.
template <class Base>
class MinBounded : public Base {
public:
    using T = typename Base::ValueType;
    MinBounded(T value, T min_, bool overridden = false) : Base(value, overridden), min(min_) {
        this->value_ = Bound(value);
    }
    const T min;

protected:
    T Bound(const T& value) const override { return Mathf::Max(value, min); }
};

// Kept within [min, max].
template <class Base>
class RangeBounded : public Base {
public:
    using T = typename Base::ValueType;
    RangeBounded(T value, T min_, T max_, bool overridden = false)
        : Base(value, overridden), min(min_), max(max_) {
        this->value_ = Bound(value);
    }
    const T min;
    const T max;

protected:
    T Bound(const T& value) const override { return Mathf::Clamp(value, min, max); }
};

// --- floats ---

class FloatParameter : public VolumeParameterT<float> {
public:
    explicit FloatParameter(float value = 0.0f, bool overridden = false)
        : VolumeParameterT(value, overridden) {}
    bool Interpolates() const override { return true; }

protected:
    float Interp(const float& from, const float& to, float t) const override {
        return from + (to - from) * t;
    }
};

class NoInterpFloatParameter : public VolumeParameterT<float> {
public:
    explicit NoInterpFloatParameter(float value = 0.0f, bool overridden = false)
        : VolumeParameterT(value, overridden) {}
};

class MinFloatParameter : public MinBounded<FloatParameter> {
public:
    using MinBounded::MinBounded;
};

class NoInterpMinFloatParameter : public MinBounded<NoInterpFloatParameter> {
public:
    using MinBounded::MinBounded;
};

class ClampedFloatParameter : public RangeBounded<FloatParameter> {
public:
    using RangeBounded::RangeBounded;
};

class NoInterpClampedFloatParameter : public RangeBounded<NoInterpFloatParameter> {
public:
    using RangeBounded::RangeBounded;
};

// --- ints (interpolated values are cut towards zero) ---

class IntParameter : public VolumeParameterT<int> {
public:
    explicit IntParameter(int value = 0, bool overridden = false) : VolumeParameterT(value, overridden) {}
    bool Interpolates() const override { return true; }

protected:
    int Interp(const int& from, const int& to, float t) const override {
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * t);
    }
};

class NoInterpIntParameter : public VolumeParameterT<int> {
public:
    explicit NoInterpIntParameter(int value = 0, bool overridden = false)
        : VolumeParameterT(value, overridden) {}
};

class MinIntParameter : public MinBounded<IntParameter> {
public:
    using MinBounded::MinBounded;
};

class ClampedIntParameter : public RangeBounded<IntParameter> {
public:
    using RangeBounded::RangeBounded;
};

// A clamped int taken whole from the strongest contributing volume: indices (palette colour sets) must never
// be mixed into an index that nobody chose.
class NoInterpClampedIntParameter : public RangeBounded<NoInterpIntParameter> {
public:
    using RangeBounded::RangeBounded;
};

// --- other kinds ---

class BoolParameter : public VolumeParameterT<bool> {
public:
    explicit BoolParameter(bool value = false, bool overridden = false)
        : VolumeParameterT(value, overridden) {}
};

// An enum value; never interpolated.
template <class E>
class EnumParameter : public VolumeParameterT<E> {
    static_assert(std::is_enum_v<E>);

public:
    explicit EnumParameter(E value = E{}, bool overridden = false) : VolumeParameterT<E>(value, overridden) {}
};

// A colour, blended per channel. `hdr` marks values that may exceed 1 (an editor hint; no clamping either
// way).
class ColorParameter : public VolumeParameterT<Color> {
public:
    explicit ColorParameter(Color value = Color::white(), bool hdr_ = false, bool showAlpha_ = true,
                            bool overridden = false)
        : VolumeParameterT(value, overridden), hdr(hdr_), showAlpha(showAlpha_) {}
    const bool hdr;
    const bool showAlpha;
    bool Interpolates() const override { return true; }

protected:
    Color Interp(const Color& from, const Color& to, float t) const override {
        return Color::LerpUnclamped(from, to, t);
    }
};

class Vector2Parameter : public VolumeParameterT<Vector2> {
public:
    explicit Vector2Parameter(Vector2 value = Vector2::zero(), bool overridden = false)
        : VolumeParameterT(value, overridden) {}
    bool Interpolates() const override { return true; }

protected:
    Vector2 Interp(const Vector2& from, const Vector2& to, float t) const override {
        return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    }
};

class Vector3Parameter : public VolumeParameterT<Vector3> {
public:
    explicit Vector3Parameter(Vector3 value = Vector3::zero(), bool overridden = false)
        : VolumeParameterT(value, overridden) {}
    bool Interpolates() const override { return true; }

protected:
    Vector3 Interp(const Vector3& from, const Vector3& to, float t) const override {
        return Vector3::LerpUnclamped(from, to, t);
    }
};

class Vector4Parameter : public VolumeParameterT<Vector4> {
public:
    explicit Vector4Parameter(Vector4 value = Vector4::zero(), bool overridden = false)
        : VolumeParameterT(value, overridden) {}
    bool Interpolates() const override { return true; }

protected:
    Vector4 Interp(const Vector4& from, const Vector4& to, float t) const override {
        return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t,
                from.w + (to.w - from.w) * t};
    }
};

// A texture reference, shared with the materials and globals that use it. Null means none.
class TextureParameter : public VolumeParameterT<std::shared_ptr<Texture2D>> {
public:
    explicit TextureParameter(std::shared_ptr<Texture2D> value = nullptr, bool overridden = false)
        : VolumeParameterT(value, overridden) {}
};

}  // namespace eng
