#pragma once
// Keeps a UI element still while its parent moves: every frame it goes to the negated world position of
// its parent, and its rotation is built from the parent's rotation (the negated quaternion components taken
// as Euler angles in radians, about z, then x, then y), which undoes a parent that is not rotated or only
// slightly.

#include "engine/core/Behaviour.h"

class InverseMask : public eng::Behaviour {
    ENG_COMPONENT(InverseMask)
public:
    void Update() override;
    void Fields(eng::FieldVisitor&) override {}
};
