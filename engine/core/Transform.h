#pragma once
// Transform: position, rotation and scale of a game object, and its place in the hierarchy. Every game object
// has exactly one, created with it. Local values are relative to the parent; world values are derived (and
// cached until something above changes).

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string_view>
#include <vector>

namespace eng {

enum class Space { World, Self };

class Transform final : public Component {
public:
    const char* TypeName() const override { return "Transform"; }
    // Transforms are copied with their game object, never on their own.
    std::unique_ptr<Component> CloneComponent() const override;

    // World space.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    // Degrees, each in [0, 360).
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // World scale, approximated as the lengths of the world matrix's axes (exact without skew).
    Vector3 lossyScale() const;

    // Parent space.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale);
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    // World axes of the object (+Z, +X, +Y rotated).
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the object so its +Z (or +Y, +X) points along the direction.
    void SetForward(const Vector3& direction);
    void SetUp(const Vector3& direction);
    void SetRight(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // Rotation only (no scale, no translation).
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    // Rotation and scale (no translation).
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    // Turns +Z towards the point, +Y as near to worldUp as it can.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up());
    // Euler degrees (Z, then X, then Y) about the local axes (Self) or the world axes (World).
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self) {
        Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo);
    }
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    // Turns position and rotation about a world point and axis.
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    // Moves along the local axes (Self) or world axes (World).
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, const Transform* relativeTo);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Null makes the object a root of its scene. With worldPositionStays the world pose is kept, otherwise
    // the local values are. Making an object its own ancestor logs an error and changes nothing. Moving
    // under a parent of another scene moves the object to that scene; activation follows the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range ("Transform child out of bounds") for a bad index.
    Transform* GetChild(int index) const;
    // A child by name, or a path of names "a/b/c" below this transform; null when absent (inactive children
    // are found too).
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // True for this transform itself and for any of its descendants.
    bool IsChildOf(const Transform* ancestor) const;
    const std::vector<Transform*>& children() const { return children_; }

    // Set whenever the pose of this transform (or an ancestor) changes; whoever reads it clears it.
    bool hasChanged = false;

private:
    friend struct ObjectAccess;
    friend class GameObject;
    Transform() = default;

    void MarkChanged();
    void UpdateWorld() const;

    Vector3 localPosition_ = Vector3::zero();
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldDirty_ = true;
    mutable Matrix4x4 localToWorld_;
    mutable Quaternion worldRotation_;
};

}  // namespace eng

#include "engine/core/GameObject.h"
