/*
 * Stores each object's local position, rotation and scale, derives world values from the parent
 * chain on demand, and maintains the parent and child links. Setters write local values and call
 * MarkChanged, which flags the subtree; the next world read runs UpdateWorld and refreshes the
 * cache up to the root. World-space setters first convert into the parent's space. SetParent ties
 * the two halves together: it relinks the object, restores its world pose if asked, then updates
 * the active state and tells the behaviours.
 */
#include "engine/core/Transform.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace eng {
namespace {

// An axis scaled to zero has lost its coordinate, so the answer is 0 rather than infinity or NaN,
// which would spread through later results.
float SafeDivide(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

std::unique_ptr<Component> Transform::CloneComponent() const {
    throw std::logic_error("A Transform is cloned with its game object, not on its own");
}

// Has to follow each change to a local value or to the parent, or world reads return old results.
void Transform::MarkChanged() {
    hasChanged = true;
    worldDirty_ = true;
    for (Transform* child : children_) {
        // A child still marked dirty has dirty descendants too, because UpdateWorld cleans the
        // ancestors on its way, so its world values need no second walk. This keeps repeated moves
        // without a read in between cheap.
        if (child->worldDirty_ && child->hasChanged) continue;
        child->MarkChanged();
    }
}

// Works lazily: several setters in a row cost one matrix product at the next read. The parent
// getters called here refresh the parent first, and so on up to the root.
void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        localToWorld_ = parent_->localToWorldMatrix() * local;
        // Tracked beside the matrix, because a rotation cannot be read back cleanly from a matrix
        // that also holds scale.
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

Vector3 Transform::position() const {
    UpdateWorld();
    return localToWorld_.GetPosition();
}

void Transform::SetPosition(const Vector3& position) {
    // If the parent has a zero scale on an axis, the local value there becomes 0 and the requested
    // world position cannot be reached on that axis.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    MarkChanged();
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
    MarkChanged();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
    MarkChanged();
}

// Multiplies the scales axis by axis up the chain, so 2 on the parent and 3 here give 6. Rotations
// are ignored, so under an unevenly scaled parent a turned child gets an approximation.
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    if (!parent_) return localScale_;
    const Vector3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

void Transform::SetLocalPosition(const Vector3& position) {
    localPosition_ = position;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    localRotation_ = rotation;
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3& scale) {
    localScale_ = scale;
    MarkChanged();
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    localPosition_ = position;
    localRotation_ = rotation;
    MarkChanged();
}

void Transform::SetForward(const Vector3& direction) {
    SetRotation(Quaternion::LookRotation(direction));
}
// Turns from the world up axis and not from the current pose, so the previous heading is lost.
// SetRight works the same way.
void Transform::SetUp(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::up(), direction));
}
void Transform::SetRight(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::right(), direction));
}

Matrix4x4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

// Inverts the full matrix on each call. A zero scale leaves no inverse to find, a case
// InverseTransformPoint handles by itself.
Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return localToWorldMatrix().MultiplyPoint3x4(point);
}
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    // Undo the steps one by one so a zero scale on one axis does not spoil the others.
    const Vector3 local = parent_ ? parent_->InverseTransformPoint(point) : point;
    // With no parent, position (10, 0, 0), no rotation and scale (2, 1, 1), the point (14, 0, 0)
    // becomes (4, 0, 0) here and (2, 0, 0) after the division.
    const Vector3 unrotated = Quaternion::Inverse(localRotation_) * (local - localPosition_);
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(unrotated.z, localScale_.z)};
}
// Applies rotation alone, so the length is kept. TransformVector also applies scale, and neither
// adds the position.
Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return rotation() * direction;
}
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}
Vector3 Transform::TransformVector(const Vector3& vector) const {
    return localToWorldMatrix().MultiplyVector(vector);
}
// The same steps as InverseTransformPoint, but without subtracting positions, since a vector has
// no place.
Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    const Vector3 local = parent_ ? parent_->InverseTransformVector(vector) : vector;
    const Vector3 unrotated = Quaternion::Inverse(localRotation_) * local;
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(unrotated.z, localScale_.z)};
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (direction.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

// A turn multiplied on the right acts about the object's own axes, one on the left about the world
// axes.
void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // The offset from the point is turned and the rotation gets the same turn, so the object keeps
    // the same side towards the point. Both arguments are computed before either value changes.
    SetPositionAndRotation(point + turn * (position() - point), turn * rotation());
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // The step is turned but not scaled, so its world length equals the length of the
        // translation.
        SetPosition(position() + TransformDirection(translation));
    } else {
        SetPosition(position() + translation);
    }
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
    // A null relativeTo means world axes.
    SetPosition(position() + (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("Transform child out of bounds");
    return children_[static_cast<size_t>(index)];
}

// Descends one name at a time and takes the first match at each level without going back. If two
// children share a name and the first lacks the next part, the second is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "Boat//Hull/" finds the same child as "Boat/Hull".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->gameObject()->name == part && !ObjectAccess::IsDestroyed(child->gameObject())) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // An empty path, or one made of slashes alone, never leaves this transform and gives null.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

namespace {

// Two kinds of answer: with a parent, the returned list is a copy of its children; for a scene
// root, roots points at the scene's own list and the result is empty. With neither, both stay
// empty and the sibling index is 0.
std::vector<Transform*> SiblingsOf(const Transform* t, std::vector<GameObject*>** roots) {
    *roots = nullptr;
    if (t->parent()) return t->parent()->children();
    if (Scene* s = t->gameObject()->scene()) *roots = &ObjectAccess::Roots(s);
    return {};
}

}  // namespace

int Transform::GetSiblingIndex() const {
    std::vector<GameObject*>* roots = nullptr;
    auto siblings = SiblingsOf(this, &roots);
    if (roots) {
        auto it = std::find(roots->begin(), roots->end(), gameObject());
        return it == roots->end() ? 0 : static_cast<int>(it - roots->begin());
    }
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

// Removes the entry before clamping, so the index counts the remaining siblings. In A, B, C,
// moving A to 1 leaves B, C and then gives B, A, C. For scene roots, templates in the list count
// too.
void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Scene* s = gameObject()->scene()) {
        auto& list = ObjectAccess::Roots(s);
        list.erase(std::remove(list.begin(), list.end(), gameObject()), list.end());
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, gameObject());
    }
}

void Transform::SetAsLastSibling() {
    // Larger than any real list; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(1 << 30);
}

// The walk starts at this transform, so it counts as a child of itself. SetParent relies on that
// to refuse an object as its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* go = gameObject();
    // Setting the same parent again does nothing, so it does not move the object to the end of its
    // siblings.
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error(fmt::format("Cannot make '{}' a child of its own descendant '{}'", go->name,
                               parent->gameObject()->name));
        return;
    }
    if (parent && ObjectAccess::IsDestroyed(parent->gameObject())) {
        Log::Error(fmt::format("Cannot move '{}' under a destroyed parent", go->name));
        return;
    }
    // Read before the relinking, since afterwards these getters would answer for the new chain.
    const bool wasActive = go->activeInHierarchy();
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        ObjectAccess::RemoveRoot(go);
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // The whole subtree moves to the new parent's scene, which may differ from the old one.
        ObjectAccess::SetSceneRecursive(go, parent->gameObject()->scene());
    } else if (Scene* scene = go->scene()) {
        ObjectAccess::AddRoot(scene, go);
    } else {
        World().globalTemplates.push_back(go);
    }

    // When false, the local values are kept as they are and the object jumps to the matching place
    // under the new parent.
    if (worldPositionStays) {
        if (parent) {
            const Vector3 ps = parent->lossyScale();
            localPosition_ = parent->InverseTransformPoint(worldPosition);
            localRotation_ = Quaternion::Inverse(parent->rotation()) * worldRotation;
            // A world scale of 6 under a parent scale of 2 gives a local scale of 3.
            localScale_ = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                           SafeDivide(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values are unchanged, because the cached world values came from
    // the old parent.
    MarkChanged();

    const bool isActive = go->activeInHierarchy();
    // Compared after the move is complete, so code woken or disabled here already sees the new
    // parent and pose. While waking is suspended, a newly active object stays asleep.
    if (wasActive != isActive) {
        if (isActive) {
            if (World().wakeSuspended == 0) ObjectAccess::ActivateTrees({go});
        } else {
            ObjectAccess::DeactivateTree(go);
        }
    }
    go->VisitTree([](GameObject& node) {
        // Checked node by node as the walk proceeds, so a branch that an earlier callback switched
        // off is skipped with everything below it.
        if (!node.activeInHierarchy()) return false;
        node.BroadcastToBehaviours("OnTransformParentChanged",
                                   [](Behaviour& b) { b.OnTransformParentChanged(); });
        return true;
    });
}

}  // namespace eng
